#pragma once
// The player's settings: $XDG_CONFIG_HOME/brombel/brombel.conf (~/.config without
// it), a short commented file of "key = value" lines for the window's options, so
// that they need not be typed on every start, and the window's size when it last
// closed. Only a run in a window reads it: a headless run takes the command line
// alone, so a demo plays the same on any machine.
//
// The keys are the options' names (scale, fullscreen, square-pixels, renderer,
// sensitivity) and window; each value is checked exactly as its option's is, a flag's
// being yes or no, the window's WIDTHxHEIGHT. A bad line is named (file:line) and
// skipped; nothing in the file stops the game.

#include <string>
#include <string_view>
#include <vector>

#include "hosts/core/config/options.h"

namespace host {

// The folder for the user's settings: $XDG_CONFIG_HOME, else $HOME/.config; "" when
// neither is an absolute path (the base directory rules ignore relative ones).
std::string config_home(const char* xdg_config_home, const char* home);

// config_home()/brombel/brombel.conf from the environment; "" when there is none.
std::string settings_path();

// Sets in *options what the lines of `text` say. `path` names the file in the
// complaints, one line each ("path:LINE: what is wrong"), for lines that are skipped.
void apply_settings(std::string_view text, const std::string& path, Options* options,
                    std::vector<std::string>* complaints);

// The file as the first start writes it: every option at its default, each with a
// comment, and no window line yet.
std::string default_settings_text();

// `text` with its window line saying w x h, or with one added; every other line as it
// was, comments and the player's mistakes included.
std::string with_window_size(std::string_view text, int w, int h);

// Reads the file at `path` over *options, writing the default file first when there
// is none. A file that cannot be read or written, or that is no settings file (a named
// pipe, a device, a folder, more than 64 KiB: see files/small_file.h), gets one
// complaint saying which and why, and the defaults.
void load_settings(const std::string& path, Options* options, std::vector<std::string>* complaints);

// The options a run plays with. In a window: the file at `path` (written with the
// defaults first when absent; "" for no file) under the command line `argv`, which
// parsed alone to `command_line`. Headless: `command_line`, and no file is touched.
Options options_for_run(int argc, const char* const* argv, const Options& command_line,
                        const std::string& path, std::vector<std::string>* complaints);

// A window's size in the desktop's units (pixels, on all but high-density screens).
struct WindowSize {
  int w = 0;
  int h = 0;
};

// Rewrites the window line of the file at `path` (written whole if it is gone), by way
// of a new file renamed over the old, so a crash never leaves half a file. What is
// there and no settings file is left as it is, and *error says why.
bool save_window_size(const std::string& path, int w, int h, std::string* error);

}  // namespace host
