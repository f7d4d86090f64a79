#pragma once
// The machine's picture as a PNG file.

#include <string>

#include "hosts/core/files/output_file.h"
#include "platform/machine.h"

namespace host {

// The picture the display shows (pc::shown_picture: after the game, its last one) as an
// 8-bit indexed PNG in the DAC's colours, written whole, at `path` or into a file
// checked before.
bool write_screenshot_png(const pc::Machine& machine, const std::string& path, std::string* error);
bool write_screenshot_png(const pc::Machine& machine, OutputFile& file, std::string* error);

}  // namespace host
