#pragma once
// The dump (run/dump.h) as a file, for --dump.

#include <string>

#include "hosts/core/files/output_file.h"
#include "platform/machine.h"

namespace host {

// Written whole (see output_file.h), at `path` or into a file checked before.
bool write_dump(const pc::Machine& machine, const std::string& path, std::string* error);
bool write_dump(const pc::Machine& machine, OutputFile& file, std::string* error);

}  // namespace host
