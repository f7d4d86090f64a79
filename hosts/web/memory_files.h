#pragma once
// The page's files. A browser gives the module no disk, and emscripten's own file
// system would cost more than the whole game, so the few files a run reads are kept in
// memory here: the logo, built into the module, and a demo the page hands over. The C
// library's fopen() and stat() are answered from these, read-only: the game's
// pc::open_file() and LoadBmp() work on them unchanged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Adds (or replaces) a file; `path` is relative to the working directory, "/" here.
void add_memory_file(std::string_view path, std::vector<uint8_t> bytes);
// The file's bytes, or null when there is none at `path`.
const std::vector<uint8_t>* find_memory_file(std::string_view path);

}  // namespace host
