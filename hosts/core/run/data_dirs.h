#pragma once
// Where an installed brombel keeps its data, for files the working directory lacks.

#include <string>
#include <vector>

namespace host {

// The folders to search after the working directory: the data folder next to the
// program (PREFIX/share/brombel for PREFIX/bin/brombel) and the one it was built for.
std::vector<std::string> data_dirs(const char* argv0);

}  // namespace host
