#include "hosts/core/demo/demo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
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

// The grammar, one physical line at a time, in the order the lines come.
class Parser {
 public:
  Parser(std::string_view name, std::string* error) : name_(name), error_(error) {}

  // One line without its newline (a trailing '\r' is still on it). False once the
  // demo is refused.
  bool line(std::string_view text) {
    ++line_number_;
    if (text.ends_with('\r')) text.remove_suffix(1);
    switch (expect_) {
      case Expect::kHeader:
        if (!check_header(text)) return false;
        expect_ = Expect::kTime;
        return true;
      case Expect::kTime:
        if (text.starts_with('#')) return true;
        if (!parse_time(text)) return false;
        expect_ = Expect::kFrames;
        return true;
      case Expect::kFrames: {
        if (text.starts_with('#')) return true;
        pc::FrameReadings frame;
        if (!parse_frame(text, &frame)) return false;
        demo_.frames.push_back(frame);
        return true;
      }
    }
    return false;
  }

  // The input ended after the lines given so far.
  std::optional<Demo> finish() {
    ++line_number_;  // a missing line is reported where it should have been
    if (expect_ == Expect::kHeader) return fail("missing header '" + std::string(kHeader) + "'");
    if (expect_ == Expect::kTime) return fail("missing 'time SECONDS' line");
    return std::move(demo_);
  }

  // The frames so far took all the memory the program may have (a limit such as
  // ulimit -v, or a small machine): they are let go, and the line that asked for more
  // is named.
  std::nullopt_t out_of_memory() {
    const size_t held = demo_.frames.size();
    std::vector<pc::FrameReadings>().swap(demo_.frames);
    return fail("out of memory after " + std::to_string(held) +
                " frames: the demo does not fit in the memory this program may use");
  }

  // A fault of the input as a whole, found in the line after the last whole one.
  std::nullopt_t fail_in_next_line(const std::string& what) {
    ++line_number_;
    return fail(what);
  }

 private:
  enum class Expect { kHeader, kTime, kFrames };

  bool check_header(std::string_view line) {
    if (line == kHeader) return true;
    // "brombel-demo 2" is a file from a later brombel, not a stranger.
    std::string_view version = line.substr(std::min(line.size(), kHeaderPrefix.size()));
    bool is_version = !version.empty() && version[0] != '0' &&
                      version.find_first_not_of("0123456789") == std::string_view::npos;
    if (line.starts_with(kHeaderPrefix) && is_version) {
      fail("unsupported demo version " + escaped(version));
    } else {
      fail("missing header '" + std::string(kHeader) + "'");
    }
    return false;
  }

  bool parse_time(std::string_view line) {
    if (!line.starts_with(kTimePrefix)) {
      fail("missing 'time SECONDS' line");
      return false;
    }
    std::string_view seconds = line.substr(kTimePrefix.size());
    if (!check_spacing(line)) return false;
    Decimal read = parse_decimal(seconds, &demo_.time_s);
    if (read == Decimal::kNotDecimal) {
      fail("not a decimal integer: " + quote(seconds));
      return false;
    }
    if (read == Decimal::kOutOfRange) {
      fail("time " + escaped(seconds) + " is out of range " +
           std::to_string(std::numeric_limits<int64_t>::min()) + ".." +
           std::to_string(std::numeric_limits<int64_t>::max()));
      return false;
    }
    return true;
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
      auto column = [i] { return " at column " + std::to_string(i + 1); };
      if (c == ' ' && i == 0) {
        what = "the line begins with a space";
      } else if (c == ' ' && i + 1 == line.size()) {
        what = "the line ends with a space";
      } else if (c == ' ' && line[i + 1] == ' ') {
        what = "two spaces" + column();
      } else if (c == '\t') {
        what = "a tab" + column();
      } else if (c == '\r' || c == '\v' || c == '\f') {
        what = quote(line.substr(i, 1)) + column();
      }
    }
    if (what.empty()) return true;
    fail(what + "; numbers are separated by single spaces");
    return false;
  }

  bool parse_field(std::string_view field, std::string_view field_name, int64_t low, int64_t high,
                   int64_t* value) {
    Decimal read = parse_decimal(field, value);
    if (read == Decimal::kNotDecimal) {
      fail("not a decimal integer: " + quote(field));
      return false;
    }
    if (read == Decimal::kOutOfRange || *value < low || *value > high) {
      fail(std::string(field_name) + " " + escaped(field) + " is out of range " +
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
      std::string_view field = line.substr(start, space - start);
      if (count < fields.size()) fields[count] = field;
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

  std::nullopt_t fail(const std::string& what) {
    *error_ = std::string(name_) + ":" + std::to_string(line_number_) + ": " + what;
    return std::nullopt;
  }

  std::string_view name_;
  std::string* error_;
  Expect expect_ = Expect::kHeader;
  Demo demo_;
  int64_t line_number_ = 0;
};

// Cuts the input into lines as it comes and hands each to the parser as soon as it
// is whole, holding no more than one line; refuses a line or a file past its limit.
class LineSplitter {
 public:
  LineSplitter(std::string_view name, std::string* error, DemoLimits limits)
      : parser_(name, error), limits_(limits) {}

  // The next bytes of the input. False once the demo is refused.
  bool feed(std::string_view bytes) {
    if (bytes.size() > limits_.file_bytes - taken_) {
      // Every line within the limit is still judged first: a fault there says more.
      if (!split(bytes.substr(0, limits_.file_bytes - taken_))) return false;
      parser_.fail_in_next_line("the file goes on past " + std::to_string(limits_.file_bytes) +
                                " bytes, longer than any demo");
      return false;
    }
    taken_ += bytes.size();
    return split(bytes);
  }

  std::optional<Demo> finish() {
    if (!partial_.empty() && !parser_.line(partial_)) return std::nullopt;
    return parser_.finish();
  }

  // What `read` gives, or the refusal when memory ran out on the way: a demo is held
  // whole, and a long one under a tight limit cannot be.
  template <typename Read>
  std::optional<Demo> guarded(Read read) {
    try {
      return read();
    } catch (const std::bad_alloc&) {
      std::string().swap(partial_);
      return parser_.out_of_memory();
    }
  }

 private:
  bool split(std::string_view bytes) {
    while (!bytes.empty()) {
      size_t newline = bytes.find('\n');
      std::string_view piece = bytes.substr(0, newline);
      if (partial_.size() + piece.size() > limits_.line_bytes) {
        parser_.fail_in_next_line("a line longer than " + std::to_string(limits_.line_bytes) +
                                  " bytes; no demo has one");
        return false;
      }
      if (newline == std::string_view::npos) {
        partial_.append(piece);
        return true;
      }
      bool good = true;
      if (partial_.empty()) {
        good = parser_.line(piece);
      } else {
        partial_.append(piece);
        good = parser_.line(partial_);
        partial_.clear();
      }
      if (!good) return false;
      bytes.remove_prefix(newline + 1);
    }
    return true;
  }

  Parser parser_;
  DemoLimits limits_;
  uint64_t taken_ = 0;   // bytes of input fed so far
  std::string partial_;  // the line still coming
};

std::string os_error(std::string_view verb, const std::string& path, int error_number) {
  return "cannot " + std::string(verb) + " '" + path + "': " + std::strerror(error_number);
}

}  // namespace

std::optional<Demo> parse_demo(std::string_view text, std::string_view name, std::string* error,
                               DemoLimits limits) {
  LineSplitter splitter(name, error, limits);
  return splitter.guarded([&]() -> std::optional<Demo> {
    if (!splitter.feed(text)) return std::nullopt;
    return splitter.finish();
  });
}

std::optional<Demo> read_demo(int fd, std::string_view name, std::string* error,
                              DemoLimits limits) {
  LineSplitter splitter(name, error, limits);
  return splitter.guarded([&]() -> std::optional<Demo> {
    char buffer[1 << 16];
    while (true) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *error = os_error("read", std::string(name), errno);
        return std::nullopt;
      }
      if (n == 0) return splitter.finish();
      if (!splitter.feed(std::string_view(buffer, static_cast<size_t>(n)))) return std::nullopt;
    }
  });
}

std::optional<Demo> load_demo(const std::string& path, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = os_error("read", path, errno);
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    *error = os_error("read", path, EISDIR);
    return std::nullopt;
  }
  std::optional<Demo> demo = read_demo(fd, path, error);
  ::close(fd);
  return demo;
}

}  // namespace host
