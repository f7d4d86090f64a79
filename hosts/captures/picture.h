#pragma once
// The machine's picture as a PNG file.

#include <string>

#include "platform/machine.h"

namespace host {

// The picture the display shows (pc::shown_picture: after the game, its last one) as an
// 8-bit indexed PNG in the DAC's colours, written whole.
bool write_screenshot_png(const pc::Machine& machine, const std::string& path, std::string* error);

}  // namespace host
