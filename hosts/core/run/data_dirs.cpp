/*
 * Builds the search list in order: the folder derived from the running executable's path, then the
 * build's own if one was defined.
 */
#include "hosts/core/run/data_dirs.h"

#include <unistd.h>

#include <array>
#include <filesystem>

namespace host {

std::vector<std::string> data_dirs(const char* argv0) {
  (void)argv0;
  std::vector<std::string> dirs;
  std::array<char, 4096> self{};
  // readlink writes no terminator, so the string takes its length from the result.
  ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length > 0) {
    std::filesystem::path exe(std::string(self.data(), static_cast<size_t>(length)));
    dirs.push_back((exe.parent_path().parent_path() / "share" / "brombel").string());
  }
#ifdef BROMBEL_DATA_DIR
  dirs.emplace_back(BROMBEL_DATA_DIR);
#endif
  return dirs;
}

}  // namespace host
