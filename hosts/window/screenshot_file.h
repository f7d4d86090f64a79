#pragma once
// F12 in the window: the picture as an indexed PNG in the working directory, named
// for the moment it was taken, brombel-YYYYMMDD-HHMMSS.png in local time; a second
// one within the same second is brombel-YYYYMMDD-HHMMSS-2.png, and so on. An existing
// file is never replaced.

#include <ctime>
#include <optional>
#include <string>

#include "platform/machine.h"

namespace host {

// Writes the screenshot into `dir` and returns its path (dir + "/" + name, or the
// bare name when `dir` is empty); nothing, with *error, when it cannot be written.
std::optional<std::string> save_screenshot(const pc::Machine& machine, const std::string& dir,
                                           std::time_t now, std::string* error);

// The window's F12: saves into the working directory and says on stderr where the
// picture went or why it could not be saved. The game goes on either way.
void save_screenshot_and_report(const pc::Machine& machine);

}  // namespace host
