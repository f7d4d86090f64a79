#include "hosts/core/demo/demo.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "hosts/core/config/decimal.h"
#include "hosts/core/demo/demo_format.h"
#include "hosts/core/files/quoted.h"

namespace host {

namespace {

constexpr std::string_view kHeader = kDemoMagic;
constexpr std::string_view kHeaderPrefix = "brombel-demo ";
constexpr std::string_view kTimePrefix = "time ";

// A file is read a block at a time: many lines at one read(2). The blocks lie at the
// same places in the check and in play, so that each block played can be held against
// the one checked by its hash: 2,048 of them for the longest demo.
constexpr size_t kBlockBytes = size_t{1} << 16;

size_t block_hash(const char* bytes, size_t size) {
  return std::hash<std::string_view>{}(std::string_view(bytes, size));
}

// The grammar, one line at a time. Each check says what is wrong in *what, or nothing.

std::string missing_header() { return "missing header '" + std::string(kHeader) + "'"; }
std::string missing_time() { return "missing 'time SECONDS' line"; }

bool check_header(std::string_view line, std::string* what) {
  if (line == kHeader) return true;
  // "brombel-demo 2" is a file from a later brombel, not a stranger.
  std::string_view version = line.substr(std::min(line.size(), kHeaderPrefix.size()));
  // "brombel-demo 2" leaves "2", a version; "brombel-demo 02" and "brombel-demo 1x" are not
  // versions and get the missing-header message.
  bool is_version = !version.empty() && version[0] != '0' &&
                    version.find_first_not_of("0123456789") == std::string_view::npos;
  if (line.starts_with(kHeaderPrefix) && is_version) {
    *what = "unsupported demo version " + escaped(version);
  } else {
    *what = missing_header();
  }
  return false;
}

// Numbers are separated by exactly one space: no tabs, no runs, nothing at the ends.
bool check_spacing(std::string_view line, std::string* what) {
  if (line.empty()) {
    *what = "empty line (expected KEY DX DY BUTTONS)";
    return false;
  }
  // Stops at the first complaint, so *what has to be empty on entry. The test for a space at the
  // line's end comes before the one that looks at line[i + 1], which keeps that index inside the
  // line.
  for (size_t i = 0; i < line.size() && what->empty(); ++i) {
    char c = line[i];
    auto column = [i] { return " at column " + std::to_string(i + 1); };
    if (c == ' ' && i == 0) {
      *what = "the line begins with a space";
    } else if (c == ' ' && i + 1 == line.size()) {
      *what = "the line ends with a space";
    } else if (c == ' ' && line[i + 1] == ' ') {
      *what = "two spaces" + column();
    } else if (c == '\t') {
      *what = "a tab" + column();
    } else if (c == '\r' || c == '\v' || c == '\f') {
      *what = quote(line.substr(i, 1)) + column();
    }
  }
  if (what->empty()) return true;
  *what += "; numbers are separated by single spaces";
  return false;
}

bool parse_time(std::string_view line, int64_t* time_s, std::string* what) {
  if (!line.starts_with(kTimePrefix)) {
    *what = missing_time();
    return false;
  }
  std::string_view seconds = line.substr(kTimePrefix.size());
  // The prefix is checked too, so columns count from the line's start: "time  5" has two spaces at
  // column 5. "time " is refused here for its last space, before the empty number is looked at.
  if (!check_spacing(line, what)) return false;
  Decimal read = parse_decimal(seconds, time_s);
  if (read == Decimal::kNotDecimal) {
    *what = "not a decimal integer: " + quote(seconds);
    return false;
  }
  if (read == Decimal::kOutOfRange) {
    *what = "time " + escaped(seconds) + " is out of range " +
            std::to_string(std::numeric_limits<int64_t>::min()) + ".." +
            std::to_string(std::numeric_limits<int64_t>::max());
    return false;
  }
  return true;
}

bool parse_field(std::string_view field, std::string_view field_name, int64_t low, int64_t high,
                 int64_t* value, std::string* what) {
  Decimal read = parse_decimal(field, value);
  if (read == Decimal::kNotDecimal) {
    *what = "not a decimal integer: " + quote(field);
    return false;
  }
  if (read == Decimal::kOutOfRange || *value < low || *value > high) {
    *what = std::string(field_name) + " " + escaped(field) + " is out of range " +
            std::to_string(low) + ".." + std::to_string(high);
    return false;
  }
  return true;
}

bool parse_frame(std::string_view line, pc::FrameReadings* frame, std::string* what) {
  if (!check_spacing(line, what)) return false;
  std::array<std::string_view, 4> fields;
  size_t count = 0;
  size_t start = 0;
  while (true) {
    size_t space = line.find(' ', start);
    // For the last field `space` is npos, and substr() clamps the huge length to what is left.
    // Fields past the fourth are counted but not stored, so "1 2 3 4 5" is reported as 5 numbers.
    std::string_view field = line.substr(start, space - start);
    if (count < fields.size()) fields[count] = field;
    ++count;
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  if (count != fields.size()) {
    *what = "expected 4 numbers, found " + std::to_string(count);
    return false;
  }
  int64_t key = 0, dx = 0, dy = 0, buttons = 0;
  constexpr int64_t kMin16 = std::numeric_limits<int16_t>::min();
  constexpr int64_t kMax16 = std::numeric_limits<int16_t>::max();
  if (!parse_field(fields[0], "KEY", 0, 255, &key, what) ||
      !parse_field(fields[1], "DX", kMin16, kMax16, &dx, what) ||
      !parse_field(fields[2], "DY", kMin16, kMax16, &dy, what) ||
      !parse_field(fields[3], "BUTTONS", 0, 65535, &buttons, what)) {
    return false;
  }
  // The range checks above make these casts lossless, and *frame stays untouched when a field is
  // refused.
  frame->key = static_cast<uint8_t>(key);
  frame->dx = static_cast<int16_t>(dx);
  frame->dy = static_cast<int16_t>(dy);
  frame->buttons = static_cast<uint16_t>(buttons);
  return true;
}

}  // namespace

DemoStream::DemoStream(std::string_view bytes, std::string name, DemoLimits limits)
    : name_(std::move(name)), limits_(limits), memory_(bytes) {
  // Points begin_ and end_ at the bytes and marks the input as ended; without it next_line() would
  // try to refill from an input that is not there.
  restart();
}

DemoStream::DemoStream(std::unique_ptr<DemoInput> input, std::string name, DemoLimits limits)
    : name_(std::move(name)),
      limits_(limits),
      input_(std::move(input)),
      // Room for a block after the start of a line not yet ended, which is no longer
      // than a line may be.
      buffer_bytes_(kBlockBytes + limits.line_bytes) {
  buffer_ = std::make_unique<char[]>(buffer_bytes_);
  begin_ = end_ = buffer_.get();
}

DemoStream::~DemoStream() = default;

bool DemoStream::check(std::string* error) {
  // A file is read again from where it began; anything else is kept as it comes.
  keeping_ = input_ != nullptr && !input_->can_rewind();
  by_blocks_ = input_ != nullptr && !keeping_;
  try {
    while (read_frame().has_value()) ++frame_count_;
  } catch (const std::bad_alloc&) {
    std::string().swap(kept_);
    fail_in_next_line("out of memory after " + std::to_string(frame_count_) +
                      " frames: the demo does not fit in the memory this program may use");
  }
  if (error_.empty()) {
    checked_bytes_ = taken_;
    restart();
  }
  if (!error_.empty()) {
    *error = error_;
    return false;
  }
  checked_ = true;
  return true;
}

std::optional<pc::FrameReadings> DemoStream::next_frame() {
  // The frames check() counted, and no more: a file that grew since plays as it was.
  if (frames_read_ == frame_count_ || !error_.empty()) return std::nullopt;
  std::optional<pc::FrameReadings> frame = read_frame();
  if (frame.has_value()) {
    ++frames_read_;
    return frame;
  }
  // Frames are still owed here, so even a plain end is a fault: 10 frames counted and a file since
  // cut to 7 gives "ends after 7 of its 10 frames".
  if (error_.empty()) {
    fail_in_next_line("the demo ends after " + std::to_string(frames_read_) + " of its " +
                      std::to_string(frame_count_) + " frames");
  }
  // Whatever the line says now, it said something else when it was checked.
  if (!input_failed_) error_ += " (the file changed while it played)";
  return std::nullopt;
}

bool DemoStream::restart() {
  error_.clear();
  line_number_ = 0;
  expect_ = Expect::kHeader;
  frames_read_ = 0;
  past_limit_ = false;
  if (keeping_) {
    // From here on the kept bytes are the input.
    keeping_ = false;
    // memory_ is a view into kept_, so kept_ must not change after this. Dropping buffer_ sends
    // this restart and later ones into the in-memory branch below.
    memory_ = kept_;
    input_.reset();
    buffer_.reset();
  }
  if (buffer_ == nullptr) {
    begin_ = memory_.data();
    end_ = begin_ + std::min<uint64_t>(memory_.size(), limits_.file_bytes);
    past_limit_ = memory_.size() > limits_.file_bytes;
    at_input_end_ = true;
    return true;
  }
  // An empty window makes next_line() refill before it looks for a line.
  begin_ = end_ = buffer_.get();
  taken_ = 0;
  at_input_end_ = false;
  if (input_->rewind()) return true;
  input_failed_ = true;
  error_ = input_->failure(name_);
  return false;
}

bool DemoStream::refill() {
  const size_t rest = static_cast<size_t>(end_ - begin_);
  std::memmove(buffer_.get(), begin_, rest);
  char* into = buffer_.get() + rest;
  begin_ = buffer_.get();
  end_ = into;
  if (by_blocks_) return refill_block(into);
  long n = input_->read(into, buffer_bytes_ - rest);
  if (n < 0) {
    input_failed_ = true;
    error_ = input_->failure(name_);
    return false;
  }
  if (n == 0) {
    at_input_end_ = true;
    return true;
  }
  take(into, static_cast<uint64_t>(n));
  return true;
}

bool DemoStream::refill_block(char* into) {
  // In play, the bytes that were checked and no more: a file grown since plays as it was.
  const size_t wanted =
      checked_ ? static_cast<size_t>(std::min<uint64_t>(kBlockBytes, checked_bytes_ - taken_))
               : kBlockBytes;
  size_t got = 0;
  while (got < wanted) {
    long n = input_->read(into + got, wanted - got);
    if (n < 0) {
      input_failed_ = true;
      error_ = input_->failure(name_);
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  if (got == 0 && (!checked_ || wanted == 0)) {
    at_input_end_ = true;
    return true;
  }
  if (!checked_) {
    block_hashes_.push_back(block_hash(into, got));
    take(into, got);
    return true;
  }
  // Not one line of a block plays unless the whole block is the one checked.
  const bool cut = got < wanted;
  if (cut || block_hash(into, got) != block_hashes_[taken_ / kBlockBytes]) {
    return fail_in_next_line(
        std::string(cut ? "the file is shorter than" : "the file differs from") +
        " the demo that was checked; " + std::to_string(frames_read_) + " of its " +
        std::to_string(frame_count_) + " frames played");
  }
  take(into, got);
  return true;
}

void DemoStream::take(char* bytes, uint64_t count) {
  if (count > limits_.file_bytes - taken_) {
    // Every line within the limit is still judged first: a fault there says more.
    count = limits_.file_bytes - taken_;
    past_limit_ = true;
  }
  taken_ += count;
  if (keeping_) kept_.append(bytes, static_cast<size_t>(count));
  end_ = bytes + count;
}

DemoStream::Read DemoStream::next_line(std::string_view* line) {
  while (true) {
    const size_t rest = static_cast<size_t>(end_ - begin_);
    const void* newline = std::memchr(begin_, '\n', rest);
    size_t length =
        newline != nullptr ? static_cast<size_t>(static_cast<const char*>(newline) - begin_) : rest;
    // Judged even when no newline has been found, so an endless line is refused without waiting
    // for its end. By default 4096 bytes pass and 4097 do not, a '\r' before the newline included.
    if (length > limits_.line_bytes) {
      fail_in_next_line("a line longer than " + std::to_string(limits_.line_bytes) +
                        " bytes; no demo has one");
      return Read::kFault;
    }
    // A last line without a newline counts only at the true end; where the limit cut the input,
    // the rest may be half a line and would be misread.
    if (newline != nullptr || (at_input_end_ && !past_limit_ && rest > 0)) {
      *line = std::string_view(begin_, length);
      begin_ += newline != nullptr ? length + 1 : length;
      ++line_number_;
      return Read::kLine;
    }
    // Comes before the at_input_end_ test, since bytes in memory that run past the limit set both
    // flags and the cut would pass for a clean end.
    if (past_limit_) {
      fail_in_next_line("the file goes on past " + std::to_string(limits_.file_bytes) +
                        " bytes, longer than any demo");
      return Read::kFault;
    }
    if (at_input_end_) return Read::kEnd;
    if (!refill()) return Read::kFault;
  }
}

// An empty result with error_ empty is the demo's end; with error_ set it is a fault.
std::optional<pc::FrameReadings> DemoStream::read_frame() {
  std::string_view line;
  std::string what;
  while (true) {
    Read read = next_line(&line);
    if (read == Read::kFault) return std::nullopt;
    if (read == Read::kEnd) {
      if (expect_ == Expect::kHeader) fail_in_next_line(missing_header());
      if (expect_ == Expect::kTime) fail_in_next_line(missing_time());
      return std::nullopt;
    }
    // Takes off a single '\r'; a second one stays for check_spacing() to refuse in a frame's line.
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (expect_ == Expect::kHeader) {
      if (!check_header(line, &what)) break;
      expect_ = Expect::kTime;
    } else if (line.starts_with('#')) {
      continue;
    } else if (expect_ == Expect::kTime) {
      // Read again after check(), the time is the one the run started with.
      int64_t time_s = 0;
      if (!parse_time(line, &time_s, &what)) break;
      if (!checked_) time_s_ = time_s;
      expect_ = Expect::kFrames;
    } else {
      pc::FrameReadings frame;
      if (!parse_frame(line, &frame, &what)) break;
      return frame;
    }
  }
  fail(what);
  return std::nullopt;
}

bool DemoStream::fail(const std::string& what) {
  error_ = escaped(name_, kWhole) + ":" + std::to_string(line_number_) + ": " + what;
  return false;
}

bool DemoStream::fail_in_next_line(const std::string& what) {
  ++line_number_;
  return fail(what);
}

std::optional<Demo> parse_demo(std::string_view text, std::string_view name, std::string* error,
                               DemoLimits limits) {
  DemoStream stream(text, std::string(name), limits);
  if (!stream.check(error)) return std::nullopt;
  Demo demo;
  demo.time_s = stream.time_s();
  // check() has counted the frames, so the vector does not grow again in the loop.
  demo.frames.reserve(stream.frame_count());
  while (std::optional<pc::FrameReadings> frame = stream.next_frame())
    demo.frames.push_back(*frame);
  return demo;
}

}  // namespace host
