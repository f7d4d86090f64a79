#pragma once
// The files built into the module: the logo, when rawfiler/ had one at build time.
// The definition is made by CMake from the data files themselves.

namespace host {

// Puts them among the memory files, where the game's fopen() finds them.
void add_built_in_files();

}  // namespace host
