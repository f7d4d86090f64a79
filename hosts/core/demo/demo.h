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

#include "hosts/core/demo/demo_format.h"
#include "platform/run_context.h"

namespace host {

struct Demo {
  int64_t time_s = 0;
  std::vector<pc::FrameReadings> frames;
};

// How much a reader takes before it calls the input no demo: the whole file
// (kMaxDemoFileBytes) and any one line. A comment a person writes fits in a line many
// times over; a frame's line is at most 25 bytes.
struct DemoLimits {
  size_t line_bytes = 4096;
  uint64_t file_bytes = kMaxDemoFileBytes;
};

// Parses a whole demo. On a fault, returns nothing and sets *error to
// "NAME:LINE: what is wrong".
std::optional<Demo> parse_demo(std::string_view text, std::string_view name, std::string* error,
                               DemoLimits limits = {});

// Reads a demo from `fd` as it comes, each line checked as it arrives: input that is
// no demo (a device, an endless pipe, a huge file) is refused at its first bad line or
// at a limit, without reading on. A demo whose frames do not fit in the memory the
// program may have (ulimit -v) is refused the same way, at the line that asked for
// more. `fd` is left open.
std::optional<Demo> read_demo(int fd, std::string_view name, std::string* error,
                              DemoLimits limits = {});
std::optional<Demo> load_demo(const std::string& path, std::string* error);

}  // namespace host
