#pragma once
// F12 in the window: the picture as an indexed PNG, named for the moment it was
// taken, brombel-YYYYMMDD-HHMMSS.png in local time; a second one within the same
// second is brombel-YYYYMMDD-HHMMSS-2.png, and so on. An existing file is never
// replaced. They go where the desktop keeps pictures, in a folder of the game's own
// ($XDG_PICTURES_DIR/Brombel), or where --screenshot-dir says; either is made when
// the first picture needs it.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace host {

// XDG_PICTURES_DIR as a line of user-dirs.dirs gives it ("$HOME/Pictures", or an
// absolute path, in double quotes), with $HOME put in; nothing when no line says.
std::optional<std::string> pictures_dir_in_user_dirs(std::string_view user_dirs_text,
                                                     const std::string& home);

// Where F12 saves without --screenshot-dir: XDG_PICTURES_DIR found as xdg-user-dir
// finds it (config_home/user-dirs.dirs, else the environment's), else $HOME/Pictures;
// and in it Brombel. "" when not even HOME is known. A user-dirs.dirs that is there
// but not read (a named pipe, a device, a huge file: see small_file.h) is passed over
// as if it were not, and *skipped, when given, says why.
std::string default_screenshot_dir(const char* home, const char* xdg_config_home,
                                   const char* xdg_pictures_dir, std::string* skipped = nullptr);

// Writes the screenshot into `dir`, made first if it is not there, and returns its
// path (dir + "/" + name); nothing, with *error, when it cannot be written.
std::optional<std::string> save_screenshot(const pc::Machine& machine, const std::string& dir,
                                           std::time_t now, std::string* error);

// The window's F12: saves into `chosen_dir` (--screenshot-dir) or the default folder
// and says on stderr where the picture went or why it could not be saved. The game
// goes on either way.
void save_screenshot_and_report(const pc::Machine& machine,
                                const std::optional<std::string>& chosen_dir = std::nullopt);

}  // namespace host
