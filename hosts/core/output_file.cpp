#include "hosts/core/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hosts/core/write_all.h"

namespace host {

namespace {

// Creates a file next to `path` that no one else uses; -1 and errno on failure.
int create_temp_beside(const std::string& path, std::string* temp_path) {
  static uint32_t counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp_path = path + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
    // 0644 through the umask, as for any file the program creates.
    int fd = ::open(temp_path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes and closes `fd`; false with errno when either failed.
bool write_and_close(int fd, std::span<const uint8_t> bytes) {
  bool ok = write_all(fd, bytes.data(), bytes.size());
  int saved = errno;
  if (::close(fd) != 0 && ok) return false;
  errno = saved;
  return ok;
}

}  // namespace

std::string cannot_write(const std::string& path, const std::string& reason) {
  return "cannot write '" + path + "': " + reason;
}

bool write_file_whole(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) {
      *error = cannot_write(path, std::strerror(EISDIR));
      return false;
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0 || !write_and_close(fd, bytes)) {
      *error = cannot_write(path, std::strerror(errno));
      return false;
    }
    return true;
  }

  std::string temp_path;
  int fd = create_temp_beside(path, &temp_path);
  if (fd < 0) {
    *error = cannot_write(path, std::strerror(errno));
    return false;
  }
  if (!write_and_close(fd, bytes) || ::rename(temp_path.c_str(), path.c_str()) != 0) {
    int saved = errno;
    ::unlink(temp_path.c_str());
    *error = cannot_write(path, std::strerror(saved));
    return false;
  }
  return true;
}

bool check_writable(const std::string& path, std::string* error) {
  // O_EXCL tells a file made here from one that was there: only the former goes again.
  // O_NONBLOCK keeps a pipe with no reader from hanging the check.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return true;
  }
  if (errno == EEXIST) fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = cannot_write(path, std::strerror(errno));
    return false;
  }
  ::close(fd);
  return true;
}

}  // namespace host
