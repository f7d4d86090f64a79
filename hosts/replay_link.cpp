/*
 * Turns a demo's text into a link fragment and back. Making one deflates the text and writes the
 * result as base64url; reading one finds the fragment, decodes its digits, inflates the bytes up
 * to a limit and has a DemoStream check the text before anyone gets it. For a demo in a file the
 * check drives the work: the bytes it reads pass through the deflater on their way. Reading
 * failures come back as null or no value, with a message in *error.
 */
#include "hosts/replay_link.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <new>

#include "hosts/core/files/quoted.h"

namespace host {

namespace {

constexpr std::string_view kBase64UrlDigits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// zlib's windowBits for raw DEFLATE: a 32 KiB window and no header or trailer.
constexpr int kRawDeflateWindowBits = -15;
constexpr int kMemoryLevel = 9;
constexpr size_t kChunkBytes = 64 * 1024;

// Bytes enter `bits` at the low end, and digits leave from the oldest held bits; `held` counts the
// bits not yet written. The single byte 0xff gives 63, "_", and leaves two bits, which are filled
// up with zeros to 48, "w": "_w", with no "=" padding.
std::string base64url(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() * 4 + 2) / 3);
  uint32_t bits = 0;
  int held = 0;
  for (unsigned char byte : bytes) {
    bits = (bits << 8) | byte;
    held += 8;
    while (held >= 6) {
      held -= 6;
      text += kBase64UrlDigits[(bits >> held) & 0x3f];
    }
  }
  if (held > 0) text += kBase64UrlDigits[(bits << (6 - held)) & 0x3f];
  return text;
}

// Gives -1 for a character outside the alphabet, which includes the "+", "/" and "=" of ordinary
// base64.
int digit_value(char c) {
  size_t at = kBase64UrlDigits.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::optional<std::string> from_base64url(std::string_view text, std::string* error) {
  std::string bytes;
  bytes.reserve(text.size() * 3 / 4);
  uint32_t bits = 0;
  int held = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    int value = digit_value(text[i]);
    if (value < 0) {
      *error = "the replay link's data is not base64url: " + quote(text.substr(i, 1)) +
               " at position " + std::to_string(i + 1);
      return std::nullopt;
    }
    bits = (bits << 6) | static_cast<uint32_t>(value);
    held += 6;
    // `held` is 0, 2, 4 or 6 before a digit, so one digit completes one byte at most. Bits left
    // after the last digit are padding and are dropped: "_w" gives 0xff back.
    if (held >= 8) {
      held -= 8;
      bytes += static_cast<char>((bits >> held) & 0xff);
    }
  }
  // Each byte takes two digits at least: a digit left alone is a link cut short.
  if (text.size() % 4 == 1) {
    *error = "the replay link is cut short: its data ends in a lone base64url digit";
    return std::nullopt;
  }
  return bytes;
}

// Succeeds only when the deflate data ends exactly where `data` does; bytes after the end are
// refused as well as an end that never comes.
std::optional<std::string> inflate_raw(std::string_view data, uint64_t max_bytes,
                                       std::string* error) {
  z_stream stream{};
  if (inflateInit2(&stream, kRawDeflateWindowBits) != Z_OK) {
    *error = "the replay link cannot be read: zlib would not start";
    return std::nullopt;
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  std::string text;
  std::array<char, kChunkBytes> chunk;
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
    stream.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&stream, Z_NO_FLUSH);
    size_t made = chunk.size() - stream.avail_out;
    // Tested before the append, so that a short link that expands enormously never makes the text
    // longer than max_bytes.
    if (text.size() + made > max_bytes) {
      inflateEnd(&stream);
      *error = "the replay link inflates to more than " + std::to_string(max_bytes) +
               " bytes, more than any demo";
      return std::nullopt;
    }
    text.append(chunk.data(), made);
    // No progress with input left over is zlib's Z_BUF_ERROR: the data stops mid-way.
    if (status == Z_BUF_ERROR) break;
  }
  const size_t left_over = stream.avail_in;
  const std::string zlib_says = stream.msg != nullptr ? stream.msg : "";
  inflateEnd(&stream);
  if (status == Z_STREAM_END && left_over == 0) return text;
  if (status == Z_STREAM_END) {
    *error = "the replay link has " + std::to_string(left_over) +
             (left_over == 1 ? " byte" : " bytes") + " after the end of its deflate data";
  } else if (status == Z_BUF_ERROR) {
    *error = "the replay link is cut short: its deflate data stops before its end";
  } else {
    *error = "the replay link's data is not raw deflate data" +
             (zlib_says.empty() ? std::string() : " (zlib: " + zlib_says + ")");
  }
  return std::nullopt;
}

bool is_address(std::string_view text) {
  size_t colon = text.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i) {
    char c = text[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool digit = c >= '0' && c <= '9';
    if (!letter && !(i > 0 && (digit || c == '+' || c == '-' || c == '.'))) return false;
  }
  return true;
}

// A link made as its demo is read: the text deflated as it comes, so that the memory
// it takes is the link's and not the demo's.
class LinkDeflater {
 public:
  LinkDeflater()
      : started_(deflateInit2(&stream_, Z_BEST_COMPRESSION, Z_DEFLATED, kRawDeflateWindowBits,
                              kMemoryLevel, Z_DEFAULT_STRATEGY) == Z_OK) {}
  ~LinkDeflater() {
    if (started_) deflateEnd(&stream_);
  }
  // A copy would share zlib's state, and both destructors would release it.
  LinkDeflater(const LinkDeflater&) = delete;
  LinkDeflater& operator=(const LinkDeflater&) = delete;

  // Only a lack of memory stops zlib.
  bool ok() const { return started_ && !failed_; }
  void add(std::string_view bytes) {
    // zlib counts its input in unsigned ints: a long text goes in a slice at a time.
    while (!bytes.empty() && ok()) {
      const size_t slice = std::min(bytes.size(), kChunkBytes);
      deflate_some(bytes.substr(0, slice), Z_NO_FLUSH);
      bytes.remove_prefix(slice);
    }
  }
  // "#replay=" and the data, once all the text is in.
  std::string fragment() {
    // Z_FINISH writes out what zlib still holds and closes the stream, so no add() may follow.
    // After a failure the fragment has no data, and ok() tells the caller so.
    if (ok()) deflate_some({}, Z_FINISH);
    return std::string(kReplayFragment) + base64url(ok() ? deflated_ : std::string());
  }

 private:
  void deflate_some(std::string_view bytes, int flush) {
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream_.avail_in = static_cast<uInt>(bytes.size());
    std::array<char, kChunkBytes> chunk;
    int status = Z_OK;
    // A full chunk may mean that more output is waiting, so deflate is called again. When
    // finishing, the loop runs on until zlib reports the end of the stream.
    do {
      stream_.next_out = reinterpret_cast<Bytef*>(chunk.data());
      stream_.avail_out = static_cast<uInt>(chunk.size());
      status = deflate(&stream_, flush);
      deflated_.append(chunk.data(), chunk.size() - stream_.avail_out);
    } while (status == Z_OK && (stream_.avail_out == 0 || flush == Z_FINISH));
    // Z_BUF_ERROR is no failure here: zlib gives it when the last call filled the chunk exactly
    // and nothing remained to do.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) failed_ = true;
  }

  // Must stay ahead of started_: members are initialised in this order, and started_'s initialiser
  // passes stream_ to deflateInit2.
  z_stream stream_{};
  bool started_;
  bool failed_ = false;
  std::string deflated_;
};

// A demo's input, its bytes deflated into a link as the check reads them.
class DeflatedAsRead final : public DemoInput {
 public:
  DeflatedAsRead(std::unique_ptr<DemoInput> input, LinkDeflater* link)
      : input_(std::move(input)), link_(link) {}
  long read(char* into, size_t size) override {
    long n = input_->read(into, size);
    if (n > 0) link_->add(std::string_view(into, static_cast<size_t>(n)));
    return n;
  }
  bool can_rewind() override { return input_->can_rewind(); }
  bool rewind() override { return input_->rewind(); }
  std::string failure(const std::string& name) override { return input_->failure(name); }

 private:
  std::unique_ptr<DemoInput> input_;
  // Not owned; it must outlive this input.
  LinkDeflater* link_;
};

}  // namespace

std::string replay_fragment(std::string_view demo_text) {
  // Should zlib not start, the link is of an empty text, which the demo reader
  // refuses by name.
  LinkDeflater link;
  link.add(demo_text);
  return link.fragment();
}

// Strictly less, since the null that ends an argument takes a byte too.
bool fits_in_one_argument(std::string_view text) { return text.size() < kMaxArgumentBytes; }

bool is_replay_link(std::string_view argument) {
  // An address counts even with no replay in it, so that replay_link_text() can say what it lacks
  // instead of its being opened as a file.
  return argument.starts_with(kReplayFragment) || is_address(argument);
}

std::optional<std::string> replay_link_text(std::string_view link, std::string* error,
                                            uint64_t max_bytes) {
  // Only the first "#" counts: an address ending in "#top#replay=..." is refused.
  size_t fragment = link.find('#');
  if (fragment == std::string_view::npos || !link.substr(fragment).starts_with(kReplayFragment)) {
    *error = "the address " + quote(link) + " holds no replay (no " + std::string(kReplayFragment) +
             " fragment)";
    return std::nullopt;
  }
  std::optional<std::string> data =
      from_base64url(link.substr(fragment + kReplayFragment.size()), error);
  if (!data.has_value()) return std::nullopt;
  return inflate_raw(*data, max_bytes, error);
}

namespace {

// A link's demo text, kept for the stream that plays it.
class LinkText final : public DemoInput {
 public:
  explicit LinkText(std::string text) : text_(std::move(text)) {}
  // Returns 0 once the text is used up, which is how an input shows its end.
  long read(char* into, size_t size) override {
    size_t count = std::min(size, text_.size() - at_);
    std::copy_n(text_.data() + at_, count, into);
    at_ += count;
    return static_cast<long>(count);
  }
  bool can_rewind() override { return true; }
  bool rewind() override {
    at_ = 0;
    return true;
  }
  std::string failure(const std::string& name) override { return "cannot read " + name; }

 private:
  std::string text_;
  size_t at_ = 0;
};

}  // namespace

std::unique_ptr<DemoStream> open_replay_link(std::string_view link, std::string* error,
                                             const std::string& file) {
  std::optional<std::string> text;
  try {
    // If memory runs out here, `text` stays empty and the failure takes the same way out as a
    // faulty link, with the file's name put in front.
    text = replay_link_text(link, error);
  } catch (const std::bad_alloc&) {
    *error = "the replay link's demo does not fit in the memory this program may use";
  }
  if (!text.has_value()) {
    if (!file.empty()) *error = file + ": " + *error;
    return nullptr;
  }
  auto demo = std::make_unique<DemoStream>(std::make_unique<LinkText>(std::move(*text)),
                                           file + std::string(kReplayLinkName));
  if (!demo->check(error)) return nullptr;
  return demo;
}

std::optional<std::string> replay_fragment_of_file(const std::string& path, std::string* error) {
  std::unique_ptr<DemoInput> input = open_demo_input(path, error);
  if (input == nullptr) return std::nullopt;
  // Declared before the stream whose input points to it, so that it is destroyed after it.
  LinkDeflater link;
  // The demo is checked as --play checks it, and deflated on the way, a block at a time.
  DemoStream demo(std::make_unique<DeflatedAsRead>(std::move(input), &link), demo_input_name(path));
  if (!demo.check(error)) return std::nullopt;
  std::string fragment = link.fragment();
  // Asked only after fragment(), because the last deflate can fail too; a demo that passed its
  // check says nothing about zlib.
  if (!link.ok()) {
    *error = "cannot make the replay link: zlib ran out of memory";
    return std::nullopt;
  }
  return fragment;
}

}  // namespace host
