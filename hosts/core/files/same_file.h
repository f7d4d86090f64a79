#pragma once
// Whether two paths name one file: a run that wrote the file it reads, or two of its
// outputs into one file, would spoil both.

#include <string>
#include <vector>

namespace host {

// Through symbolic links and hard links: two files that exist are the same when their
// device and inode are; a file not made yet is named by its folder, its links
// followed, and its name. /dev/null is never the same as anything: whatever goes in
// is gone.
bool same_file(const std::string& a, const std::string& b);

// A path as an option gave it.
struct NamedPath {
  const char* option;  // "--record"
  std::string path;
};

// False, with *error naming both options, when two of `paths` name the same file.
bool check_distinct(const std::vector<NamedPath>& paths, std::string* error);

}  // namespace host
