/*
 * Reduces each path to an identity and compares the two, so differently spelled paths can still
 * match. check_distinct puts each pair through same_file and stops at the first clash. Nothing is
 * cached: the file system is asked again at each comparison, so an answer holds only for that
 * moment.
 */
#include "hosts/core/files/same_file.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "hosts/core/files/quoted.h"

namespace host {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel follows at most, before ELOOP

// Either exists is true and device and inode count, or it is false and only where does.
struct Identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string where;  // for a file not made yet: its folder's real path and its name
};

// "a.gif" gives ".", "/a.gif" gives "/", "out/a.gif" gives "out".
std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Gives nullopt when the folder cannot be resolved or the links run past kMaxLinks, as in a loop.
std::optional<Identity> identity_of(std::string path) {
  for (int links = 0; links < kMaxLinks; ++links) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return Identity{true, info.st_dev, info.st_ino, {}};
    // Not there (yet): a dangling link names the file it would make.
    char to[PATH_MAX];
    // readlink adds no terminating NUL, so the string is built from the returned size; it fails on
    // what is not a link.
    ssize_t size = ::readlink(path.c_str(), to, sizeof to - 1);
    if (size > 0) {
      std::string target(to, static_cast<size_t>(size));
      // A relative target counts from the link's own folder: "out/last" pointing to "a.gif"
      // becomes "out/a.gif".
      path = target.starts_with('/') ? target : folder_of(path) + "/" + target;
      continue;
    }
    // realpath allocates its result, freed below once copied.
    char* folder = ::realpath(folder_of(path).c_str(), nullptr);
    if (folder == nullptr) return std::nullopt;
    Identity identity;
    identity.where = std::string(folder) + "/" + name_of(path);
    std::free(folder);
    return identity;
  }
  return std::nullopt;
}

bool is_dev_null(const Identity& identity) {
  struct stat null {};
  return identity.exists && ::stat("/dev/null", &null) == 0 && null.st_dev == identity.device &&
         null.st_ino == identity.inode;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  std::optional<Identity> first = identity_of(a);
  std::optional<Identity> second = identity_of(b);
  // A path without an identity matches nothing, not even itself.
  if (!first.has_value() || !second.has_value() || first->exists != second->exists) return false;
  if (!first->exists) return first->where == second->where;
  return first->device == second->device && first->inode == second->inode && !is_dev_null(*first);
}

bool check_distinct(const std::vector<NamedPath>& paths, std::string* error) {
  for (size_t i = 0; i < paths.size(); ++i) {
    for (size_t j = i + 1; j < paths.size(); ++j) {
      if (!same_file(paths[i].path, paths[j].path)) continue;
      std::string both = std::string(paths[i].option) + " " + quote(paths[i].path, kWhole) +
                         " and " + paths[j].option + " " + quote(paths[j].path, kWhole);
      *error = both + " name the same file; each needs a file of its own";
      return false;
    }
  }
  return true;
}

}  // namespace host
