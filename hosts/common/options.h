#pragma once
// The command line of the brombel program. The game itself takes none; these are
// the host's: where the picture goes, where input comes from, what is kept.

#include <cstdint>
#include <optional>
#include <string>

namespace host {

enum class Renderer {
  kSoftware,  // our own palette lookup and row copies into the window surface
  kSdl,       // SDL's default renderer with a streaming texture
};

struct Options {
  bool help = false;
  bool headless = false;
  std::optional<std::string> play_path;
  std::optional<std::string> record_path;
  std::optional<std::string> dump_path;
  std::optional<std::string> screenshot_path;
  std::optional<std::string> gif_path;
  std::optional<int64_t> time_s;   // calendar time the clock reports at switch-on
  std::optional<uint64_t> frames;  // end at the key poll of frame N + 1
  int scale = 3;                   // starting window size, in multiples of 320 x 240
  bool fullscreen = false;
  bool square_pixels = false;  // show 320 x 200 instead of stretching to 4:3
  Renderer renderer = Renderer::kSoftware;
  int sensitivity_percent = 100;  // mickeys per 100 device counts
  bool frame_stats = false;       // the window's frame and present periods, on stderr
};

struct ParsedOptions {
  std::optional<Options> options;  // empty on error
  std::string error;               // one line saying what is wrong
};

// Reads argv; refuses unknown or malformed options, positional arguments and
// combinations that cannot work (--headless with neither --play nor --frames would
// never end). A value follows its option as the next argument or as --option=VALUE;
// as the next argument it may not begin with "--" (a forgotten value, most likely).
// An option given twice keeps its last value. With --help the combination check is
// skipped, but malformed options are still refused.
ParsedOptions parse_options(int argc, const char* const* argv);

// The usage, the controls and the options, for --help and after an error.
std::string usage_text();

}  // namespace host
