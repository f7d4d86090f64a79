#pragma once
// The command line of the brombel program. The game itself takes none; these are
// the host's: where the picture goes, where input comes from, what is kept. Each
// option is a row of the option table (option_table.h), which also says which of them
// the settings file and the page's address take.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

enum class Renderer {
  kSoftware,  // our own palette lookup and row copies into the window surface
  kSdl,       // SDL's default renderer with a streaming texture
};

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  std::optional<std::string> play_path;
  std::optional<std::string> record_path;
  std::optional<std::string> replay_link_path;  // print its link, play nothing
  std::optional<std::string> dump_path;
  std::optional<std::string> screenshot_path;
  std::optional<std::string> gif_path;
  int gif_scale = 0;  // the GIF at this many times the shown shape; 0: the VGA's 320 x 200
  std::optional<int64_t> time_s;              // calendar time the clock reports at switch-on
  std::optional<uint64_t> frames;             // end at the key poll of frame N + 1
  int scale = 3;                              // starting window size, in multiples of 320 x 240
  std::optional<std::string> screenshot_dir;  // where F12 saves, instead of the pictures folder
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
// never end; --replay-link with any option for a run, which would do nothing). A value follows its
// option as the next argument or as --option=VALUE; as the next argument it may not begin with "--"
// (a forgotten value, most likely). An option given twice keeps its last value. With --help the
// combination check is skipped, but malformed options are still refused; so it is with --version.
// An unknown option near a real one (a slip of the hand, a shortened name, one dash too few) gets
// "did you mean" in the error.
ParsedOptions parse_options(int argc, const char* const* argv);
// The same over `base` (the settings file's values) instead of the defaults.
ParsedOptions parse_options(int argc, const char* const* argv, const Options& base);

// Sets one option by its name (without the dashes) with exactly the command line's
// checks; a flag's value is empty. For the settings file.
bool set_option(std::string_view name, std::string_view value, Options* options,
                std::string* error);

// The option's line in --help, without its name; empty for no such option.
std::string option_description(std::string_view name);

// "brombel VERSION" and a line end, for --version.
std::string version_text();

// The version line, the usage, the controls (controls.h) and the options, for --help.
std::string usage_text();

// What a refused command line gets on stderr: the error, then where to look.
std::string refusal_text(const std::string& error);

}  // namespace host
