#pragma once
// The dump (run/dump.h) as a file, for --dump.

#include <string>

#include "platform/machine.h"

namespace host {

// Written whole (see output_file.h).
bool write_dump(const pc::Machine& machine, const std::string& path, std::string* error);

}  // namespace host
