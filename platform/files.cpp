// fopen() with the game's DOS-form names. The game names its files relative to the
// directory it was started from, with "\" between folder and file; here the folders
// are the working directory and, for reading, the data folders the host names
// (where an installed copy keeps its files).
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "platform/services.h"

namespace pc {

namespace {

// The DOS name as a relative host path, or "" when it would leave the folder it is
// looked up in (a drive, a rooted name, a ".." step).
std::string host_relative_path(std::string_view dos_name) {
  if (dos_name.empty() || dos_name.find(':') != std::string_view::npos) return {};
  std::string path;
  std::string_view rest = dos_name;
  while (true) {
    size_t cut = rest.find_first_of("\\/");
    std::string_view part = rest.substr(0, cut);
    if (part.empty() || part == "..") return {};
    if (part != ".") {
      if (!path.empty()) path += '/';
      path += part;
    }
    if (cut == std::string_view::npos) break;
    rest = rest.substr(cut + 1);
  }
  return path;
}

bool is_regular_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool opens_for_reading_only(std::string_view mode) {
  return !mode.empty() && mode[0] == 'r' && mode.find('+') == std::string_view::npos;
}

}  // namespace

FILE* open_file(const char* dos_name, const char* mode) {
  std::string path = host_relative_path(dos_name);
  if (path.empty()) {
    errno = ENOENT;  // DOS's "file not found" for a name no folder can hold
    return nullptr;
  }
  if (!opens_for_reading_only(mode)) return std::fopen(path.c_str(), mode);
  // A folder is not a file DOS could open, though Linux would hand out a stream. The
  // first place that has the file is the one opened; if it will not open (no handles
  // left, no permission), errno says why, as fopen() left it.
  if (is_regular_file(path)) return std::fopen(path.c_str(), mode);
  for (const std::string& dir : run().data_dirs) {
    std::string candidate = dir + "/" + path;
    if (is_regular_file(candidate)) return std::fopen(candidate.c_str(), mode);
  }
  errno = ENOENT;  // in no place: whatever a look on the way left in errno is not why
  return nullptr;
}

}  // namespace pc
