#pragma once
// Demo files: the readings of a played run, one line a frame, so that any run can be
// played again exactly. Version 1, text:
//   brombel-demo 1
//   time SECONDS
//   KEY DX DY BUTTONS      (one line per frame; four decimal integers, single spaces)
// KEY 0..255 (0 for none), DX and DY -32768..32767, BUTTONS 0..65535.
// Lines beginning with '#' are comments, allowed anywhere after the first line (the
// first line is always the header, so a file can be told by its first bytes). Every
// line ends in "\n", or "\r\n"; the last one may lack it. Numbers are written without
// '+' and separated by exactly one space; anything else (tabs, blank lines, spaces at
// either end) is refused.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace host {

struct Demo {
  int64_t time_s = 0;
  std::vector<pc::FrameReadings> frames;
};

// Parses a whole demo. On a fault, returns nothing and sets *error to
// "NAME:LINE: what is wrong".
std::optional<Demo> parse_demo(std::string_view text, std::string_view name, std::string* error);
std::optional<Demo> load_demo(const std::string& path, std::string* error);

// Writes a demo as the frames pass: every line reaches the file as soon as its frame
// is complete, so a run that is killed keeps the frames it played. Should a write fail
// (disk full), recording stops and the file keeps the frames written before.
class DemoRecorder {
 public:
  DemoRecorder() = default;
  DemoRecorder(const DemoRecorder&) = delete;
  DemoRecorder& operator=(const DemoRecorder&) = delete;
  ~DemoRecorder();

  bool open(const std::string& path, int64_t time_s, std::string* error);
  void write(const pc::FrameReadings& frame);
  void close();
  bool is_open() const { return fd_ >= 0; }
  // Why recording stopped early (an errno), or 0 while every frame reached the file;
  // kept after close(), so that the run can say so at its end.
  int error_number() const { return error_number_; }

 private:
  int fd_ = -1;
  int64_t written_ = 0;  // bytes of whole lines in the file
  bool failed_ = false;  // a write failed: the file ends at the last whole line
  int error_number_ = 0;
};

}  // namespace host
