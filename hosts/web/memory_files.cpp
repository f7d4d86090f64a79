#include "hosts/web/memory_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

namespace host {

namespace {

// The working directory is "/": "/a/b" and "a/b" name the same file.
std::string_view relative(std::string_view path) {
  while (path.starts_with('/')) path.remove_prefix(1);
  while (path.starts_with("./")) path.remove_prefix(2);
  return path;
}

std::map<std::string, std::vector<uint8_t>, std::less<>>& files() {
  static std::map<std::string, std::vector<uint8_t>, std::less<>> the_files;
  return the_files;
}

}  // namespace

void add_memory_file(std::string_view path, std::vector<uint8_t> bytes) {
  files()[std::string(relative(path))] = std::move(bytes);
}

const std::vector<uint8_t>* find_memory_file(std::string_view path) {
  auto found = files().find(relative(path));
  return found == files().end() ? nullptr : &found->second;
}

}  // namespace host

// The C library's two ways in. Nothing here is writable: a file opened for writing
// cannot be made, as on a write-protected disk.
extern "C" FILE* fopen(const char* __restrict path, const char* __restrict mode) {
  const std::vector<uint8_t>* file = host::find_memory_file(path);
  if (mode[0] != 'r' || std::strchr(mode, '+') != nullptr) {
    errno = EROFS;
    return nullptr;
  }
  if (file == nullptr) {
    errno = ENOENT;
    return nullptr;
  }
  if (file->empty()) {
    // A stream over no bytes at all: it reads end-of-file at once, like an empty file.
    static char nothing;
    FILE* stream = fmemopen(&nothing, 1, "r");
    if (stream != nullptr) std::fgetc(stream);
    return stream;
  }
  // Opened for reading only, the stream never writes to the bytes it is given.
  return fmemopen(const_cast<uint8_t*>(file->data()), file->size(), "r");
}

extern "C" int stat(const char* __restrict path, struct stat* __restrict info) {
  const std::vector<uint8_t>* file = host::find_memory_file(path);
  if (file == nullptr) {
    errno = ENOENT;
    return -1;
  }
  std::memset(info, 0, sizeof *info);
  info->st_mode = S_IFREG | 0444;
  info->st_size = static_cast<off_t>(file->size());
  info->st_nlink = 1;
  return 0;
}
