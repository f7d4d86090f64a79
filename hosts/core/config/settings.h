#pragma once
// The player's settings: $XDG_CONFIG_HOME/brombel/brombel.conf (~/.config without
// it), a short commented file of "key = value" lines for the window's options, so
// that they need not be typed on every start. Only a run in a window reads it: a
// headless run takes the command line alone, so a demo plays the same on any machine.
// The file is the player's: the game writes it once, with the defaults, after the
// first start that got a window, and never again (the window's size is state, kept
// apart: window_state.h).
//
// The keys are the names of the options the option table marks kFromSettings
// (option_table.h: scale, fullscreen, square-pixels, renderer, sensitivity); each
// value is checked exactly as its option's is, a flag's being yes or no. A bad line is
// named (file:line) and skipped; nothing in the file stops the game. A window line,
// which the game wrote into the file before its size was kept apart, is passed over
// without a word: the player never wrote it.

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
// comment.
std::string default_settings_text();

// Reads the file at `path` over *options; with no file there, the defaults, and
// nothing is written. A file that cannot be read, or that is no settings file (a named
// pipe, a device, a folder, more than 64 KiB: see files/small_file.h), gets one
// complaint saying which and why, and the defaults.
void load_settings(const std::string& path, Options* options, std::vector<std::string>* complaints);

// The options a run plays with. In a window: the file at `path` ("" for no file) under
// the command line `argv`, which parsed alone to `command_line`. Headless:
// `command_line`. Neither writes a file.
Options options_for_run(int argc, const char* const* argv, const Options& command_line,
                        const std::string& path, std::vector<std::string>* complaints);

// Writes the default file at `path` (its folder made first) when there is no file
// there, for the player to edit; any file there, whatever it says and whatever its
// mode, is left as it is. True, with nothing done, for "" (no settings folder).
bool write_settings_once(const std::string& path, std::string* error);

}  // namespace host
