/*
 * Reads demo text into frames and writes frames out as demo text. Loading pulls the whole file
 * into memory and hands it to Parser, which walks it line by line and stops at the first fault,
 * reported with its line number. DemoRecorder goes the other way: open() writes the header,
 * write() appends a line per frame, and written_ tracks the length of the good part of the file. A
 * recorder that is not open, or whose write has failed, ignores further frames.
 */
#include "hosts/common/demo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

#include "hosts/common/write_all.h"

namespace host {

namespace {

constexpr std::string_view kHeader = "brombel-demo 1";
constexpr std::string_view kHeaderPrefix = "brombel-demo ";
constexpr std::string_view kTimePrefix = "time ";
constexpr size_t kMaxQuoted = 40;  // keeps a message about a line of junk on one screen line

// A piece of the file as a message can show it: control bytes escaped, long runs cut.
std::string quoted(std::string_view text) {
  std::string out = "'";
  for (size_t i = 0; i < text.size() && i < kMaxQuoted; ++i) {
    // Unsigned, so that bytes from 0x80 up are not negative where char is signed; they would then
    // pass the control-byte test and index kHex wrongly. An escape byte, 0x1B, comes out as \x1b.
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > kMaxQuoted) out += "...";
  return out + "'";
}

// Decimal integer: an optional '-', then digits, nothing else. Sets *value and returns
// true when it fits in int64_t; *fits tells a well-formed but huge number from junk.
bool parse_decimal(std::string_view text, int64_t* value, bool* fits) {
  const char* end = text.data() + text.size();
  // from_chars stops at the first character it cannot use, so "5x" leaves ptr short of the end and
  // is junk. For 99999999999999999999 it consumes all digits but leaves *value alone: the result
  // is true with *fits false, and callers must check *fits before using *value.
  auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  if (text.empty() || ptr != end || ec == std::errc::invalid_argument) {
    *fits = false;
    return false;
  }
  *fits = ec != std::errc::result_out_of_range;
  return true;
}

// Holds views of the text and name, which must outlive it, and a position that moves only forward,
// so one Parser serves one run().
class Parser {
 public:
  Parser(std::string_view text, std::string_view name, std::string* error)
      : text_(text), name_(name), error_(error) {}

  std::optional<Demo> run() {
    Demo demo;
    std::string_view line;
    if (!next_line(&line, false) || line != kHeader) {
      // "brombel-demo 2" is a file from a later brombel, not a stranger.
      std::string_view version = line.substr(std::min(line.size(), kHeaderPrefix.size()));
      // A version is digits without a leading zero: "brombel-demo 2" is reported as unsupported,
      // "brombel-demo 02" as a missing header.
      bool is_version = !version.empty() && version[0] != '0' &&
                        version.find_first_not_of("0123456789") == std::string_view::npos;
      if (line.starts_with(kHeaderPrefix) && is_version) {
        return fail("unsupported demo version " + std::string(version));
      }
      return fail("missing header '" + std::string(kHeader) + "'");
    }
    if (!next_line(&line, true) || !line.starts_with(kTimePrefix)) {
      return fail("missing 'time SECONDS' line");
    }
    std::string_view seconds = line.substr(kTimePrefix.size());
    // Checked before the number, so that "time  5" is reported as two spaces at column 5 and not
    // as the junk number ' 5'.
    if (!check_spacing(line)) return std::nullopt;
    bool fits = false;
    if (!parse_decimal(seconds, &demo.time_s, &fits)) {
      return fail("not a decimal integer: " + quoted(seconds));
    }
    if (!fits) {
      return fail("time " + std::string(seconds) + " is out of range " +
                  std::to_string(std::numeric_limits<int64_t>::min()) + ".." +
                  std::to_string(std::numeric_limits<int64_t>::max()));
    }

    // No frame lines at all is still a valid demo, with an empty frame list.
    while (next_line(&line, true)) {
      pc::FrameReadings frame;
      if (!parse_frame(line, &frame)) return std::nullopt;
      demo.frames.push_back(frame);
    }
    return demo;
  }

 private:
  // The next line without its newline and one trailing '\r'; with `skip_comments`,
  // lines beginning with '#' are passed over. False at the end of the text.
  bool next_line(std::string_view* line, bool skip_comments) {
    // A final newline moves pos_ to the end of the text and so yields no extra empty line. A
    // second newline does yield one, which check_spacing() then refuses.
    while (pos_ < text_.size()) {
      size_t newline = text_.find('\n', pos_);
      size_t end = newline == std::string_view::npos ? text_.size() : newline;
      *line = text_.substr(pos_, end - pos_);
      if (line->ends_with('\r')) line->remove_suffix(1);
      pos_ = newline == std::string_view::npos ? text_.size() : newline + 1;
      ++line_number_;
      if (!(skip_comments && line->starts_with('#'))) return true;
    }
    *line = {};
    ++line_number_;  // a missing line is reported where it should have been
    return false;
  }

  // Numbers are separated by exactly one space: no tabs, no runs, nothing at the ends.
  bool check_spacing(std::string_view line) {
    if (line.empty()) {
      fail("empty line (expected KEY DX DY BUTTONS)");
      return false;
    }
    std::string what;
    for (size_t i = 0; i < line.size() && what.empty(); ++i) {
      char c = line[i];
      std::string column = " at column " + std::to_string(i + 1);
      if (c == ' ' && i == 0) {
        what = "the line begins with a space";
      } else if (c == ' ' && i + 1 == line.size()) {
        // Has to be tested before the next branch, which reads line[i + 1]; here that would lie
        // past the end.
        what = "the line ends with a space";
      } else if (c == ' ' && line[i + 1] == ' ') {
        what = "two spaces" + column;
      } else if (c == '\t') {
        // One '\r' at the line end is gone by now, so those caught below stand inside the line or
        // were doubled at its end.
        what = "a tab" + column;
      } else if (c == '\r' || c == '\v' || c == '\f') {
        what = quoted(line.substr(i, 1)) + column;
      }
    }
    if (what.empty()) return true;
    fail(what + "; numbers are separated by single spaces");
    return false;
  }

  bool parse_field(std::string_view field, std::string_view field_name, int64_t low, int64_t high,
                   int64_t* value) {
    bool fits = false;
    if (!parse_decimal(field, value, &fits)) {
      fail("not a decimal integer: " + quoted(field));
      return false;
    }
    // Without the fits test, a KEY of 99999999999999999999 would pass as 0, the value its variable
    // started with.
    if (!fits || *value < low || *value > high) {
      fail(std::string(field_name) + " " + std::string(field) + " is out of range " +
           std::to_string(low) + ".." + std::to_string(high));
      return false;
    }
    return true;
  }

  bool parse_frame(std::string_view line, pc::FrameReadings* frame) {
    if (!check_spacing(line)) return false;
    std::array<std::string_view, 4> fields;
    size_t count = 0;
    size_t start = 0;
    while (true) {
      size_t space = line.find(' ', start);
      // For the last field space is npos; the huge length that gives is cut by substr to the rest
      // of the line.
      std::string_view field = line.substr(start, space - start);
      if (count < fields.size()) fields[count] = field;
      // Counts on past the fourth field, which is not stored, so that the message can give the
      // real number found.
      ++count;
      if (space == std::string_view::npos) break;
      start = space + 1;
    }
    if (count != fields.size()) {
      fail("expected 4 numbers, found " + std::to_string(count));
      return false;
    }
    int64_t key = 0, dx = 0, dy = 0, buttons = 0;
    constexpr int64_t kMin16 = std::numeric_limits<int16_t>::min();
    constexpr int64_t kMax16 = std::numeric_limits<int16_t>::max();
    // The fields are tried in order and the first bad one ends the chain, so one message is set.
    // The ranges also make the narrowing casts below lossless.
    if (!parse_field(fields[0], "KEY", 0, 255, &key) ||
        !parse_field(fields[1], "DX", kMin16, kMax16, &dx) ||
        !parse_field(fields[2], "DY", kMin16, kMax16, &dy) ||
        !parse_field(fields[3], "BUTTONS", 0, 65535, &buttons)) {
      return false;
    }
    frame->key = static_cast<uint8_t>(key);
    frame->dx = static_cast<int16_t>(dx);
    frame->dy = static_cast<int16_t>(dy);
    frame->buttons = static_cast<uint16_t>(buttons);
    return true;
  }

  // Returns nullopt so that run() can return the call itself; the bool methods call it and then
  // return false.
  std::nullopt_t fail(const std::string& what) {
    *error_ = std::string(name_) + ":" + std::to_string(line_number_) + ": " + what;
    return std::nullopt;
  }

  std::string_view text_;
  std::string_view name_;
  std::string* error_;
  size_t pos_ = 0;
  int line_number_ = 0;
};

std::string os_error(std::string_view verb, const std::string& path, int error_number) {
  return "cannot " + std::string(verb) + " '" + path + "': " + std::strerror(error_number);
}

}  // namespace

std::optional<Demo> parse_demo(std::string_view text, std::string_view name, std::string* error) {
  return Parser(text, name, error).run();
}

std::optional<Demo> load_demo(const std::string& path, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = os_error("read", path, errno);
    return std::nullopt;
  }
  std::string text;
  struct stat info {};
  // Opening a directory for reading can succeed, so it is caught here and given a plain EISDIR
  // message. If fstat itself fails, the read below decides.
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    *error = os_error("read", path, EISDIR);
    return std::nullopt;
  }
  char buffer[1 << 16];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close() may change errno, so the reason for the failed read is kept first.
      int saved = errno;
      ::close(fd);
      *error = os_error("read", path, saved);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return parse_demo(text, path, error);
}

DemoRecorder::~DemoRecorder() { close(); }

bool DemoRecorder::open(const std::string& path, int64_t time_s, std::string* error) {
  close();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = os_error("write", path, errno);
    return false;
  }
  char header[64];
  std::string_view magic = "brombel-demo 1\ntime ";
  std::memcpy(header, magic.data(), magic.size());
  // The header text takes 20 bytes and the longest int64_t another 20, well within 64. The limit
  // passed stops one byte short, leaving room for the newline.
  char* end = std::to_chars(header + magic.size(), header + sizeof header - 1, time_s).ptr;
  *end++ = '\n';
  if (!write_all(fd, header, static_cast<size_t>(end - header))) {
    *error = os_error("write", path, errno);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  // The cut-off point for a later failed write. With time 0 the header is 22 bytes; a frame line
  // "0 0 0 0\n" makes it 30, and a next line that breaks off after 3 bytes is cut back to 30.
  written_ = end - header;
  return true;
}

void DemoRecorder::write(const pc::FrameReadings& frame) {
  if (fd_ < 0 || failed_) return;
  // "255 -32768 -32768 65535\n" is 24 bytes; snprintf formats on the stack.
  char line[32];
  int length = std::snprintf(line, sizeof line, "%u %d %d %u\n", static_cast<unsigned>(frame.key),
                             static_cast<int>(frame.dx), static_cast<int>(frame.dy),
                             static_cast<unsigned>(frame.buttons));
  size_t size = static_cast<size_t>(length);
  // One write(2) for the whole line: a killed run leaves whole lines. Should the disk
  // refuse part of a line, the part is cut off again and recording stops, so that the
  // file stays a demo of the frames before, not one with a gap or a broken last line.
  if (write_all(fd_, line, size)) {
    written_ += static_cast<int64_t>(size);
  } else {
    failed_ = true;
    // Saved before ftruncate, which may set errno itself.
    error_number_ = errno;
    (void)::ftruncate(fd_, written_);
  }
}

// Safe to repeat: the destructor and open() both call it, and a closed recorder returns at once.
// error_number_ is not reset here.
void DemoRecorder::close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  failed_ = false;
  written_ = 0;
}

}  // namespace host
