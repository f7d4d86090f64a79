#pragma once
// write(2) until everything is written: a write may be cut short or interrupted.

#include <cstddef>

namespace host {

// Returns false, with errno set, when the file refuses the rest.
bool write_all(int fd, const void* data, size_t size);

}  // namespace host
