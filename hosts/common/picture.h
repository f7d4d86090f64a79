#pragma once
// The machine's picture written out: the raw dump other tools read, and PNG files.

#include <string>

#include "platform/machine.h"

namespace host {

// 64,000 bytes of frame buffer (offsets 0..63,999), then the DAC's 256 entries as
// red, green, blue 6-bit levels: 64,768 bytes.
inline constexpr size_t kDumpBytes = 64000 + 768;
bool write_dump(const pc::Machine& machine, const std::string& path, std::string* error);

// The visible picture as an 8-bit indexed PNG in the DAC's colours.
bool write_screenshot_png(const pc::Machine& machine, const std::string& path, std::string* error);

// Whether a file can be written there, checked before a run starts; leaves no file
// behind that was not there before.
bool check_writable(const std::string& path, std::string* error);

}  // namespace host
