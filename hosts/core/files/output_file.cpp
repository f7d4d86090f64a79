#include "hosts/core/files/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "hosts/core/files/quoted.h"
#include "hosts/core/files/write_all.h"

namespace host {

namespace {

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file in `folder` that no one else uses, with a short name whatever the
// target's (a name near the longest a folder takes has no room for a suffix).
// -1 and errno on failure.
int create_temp_in(const std::string& folder, std::string* temp_path) {
  static uint32_t counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp_path =
        folder + "/.brombel-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // 0644 through the umask, as for any file the program creates.
    int fd = ::open(temp_path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool folder_takes_a_new_file(const std::string& folder) {
  std::string temp_path;
  int fd = create_temp_in(folder, &temp_path);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(temp_path.c_str());
  return true;
}

// 1 or 2 when the file is the program's standard output or error, else -1.
int standard_stream_of(const struct stat& info) {
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat stream {};
    if (::fstat(fd, &stream) == 0 && stream.st_dev == info.st_dev && stream.st_ino == info.st_ino) {
      return fd;
    }
  }
  return -1;
}

// A stream's open: O_NONBLOCK, so that a FIFO with no reader refuses at once instead of
// waiting for one; the writes then block as a pipe's do.
int open_stream(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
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

OutputFile::OutputFile(OutputFile&& other) noexcept { *this = std::move(other); }

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this == &other) return *this;
  drop();
  path_ = std::move(other.path_);
  target_ = std::move(other.target_);
  way_ = other.way_;
  exists_ = other.exists_;
  mode_ = other.mode_;
  uid_ = other.uid_;
  gid_ = other.gid_;
  fifo_ = other.fifo_;
  stream_fd_ = other.stream_fd_;
  fd_ = std::exchange(other.fd_, -1);
  new_path_ = std::move(other.new_path_);
  error_number_ = other.error_number_;
  other.new_path_.clear();
  other.stream_fd_ = -1;
  return *this;
}

OutputFile::~OutputFile() { drop(); }

bool OutputFile::fail(int error_number, std::string* error) {
  error_number_ = error_number;
  *error = cannot_write(path_, error_number == ENXIO && fifo_ ? "no program is reading the FIFO"
                                                              : std::strerror(error_number));
  return false;
}

// How `path` will be written; false, with *error, where it cannot be.
bool OutputFile::plan(const std::string& path, std::string* error) {
  drop();
  path_ = path;
  target_ = path;
  way_ = Way::kReplace;
  exists_ = fifo_ = false;
  stream_fd_ = -1;
  struct stat link_info {};
  if (path.empty() || ::lstat(path.c_str(), &link_info) != 0) {
    // Nothing there yet: made beside, renamed into place.
    return (!path.empty() && errno == ENOENT) || fail(path.empty() ? ENOENT : errno, error);
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT && S_ISLNK(link_info.st_mode)) {
      char to[PATH_MAX];
      ssize_t size = ::readlink(path.c_str(), to, sizeof to - 1);
      std::string where =
          size > 0 ? " (" + quote({to, static_cast<size_t>(size)}, kWhole) + ")" : "";
      *error = cannot_write(path, "the link points at nothing" + where);
      error_number_ = ENOENT;
      return false;
    }
    return fail(errno, error);
  }
  exists_ = true;
  fifo_ = S_ISFIFO(info.st_mode);
  mode_ = info.st_mode & 07777;
  uid_ = info.st_uid;
  gid_ = info.st_gid;
  if (S_ISDIR(info.st_mode)) return fail(EISDIR, error);
  stream_fd_ = S_ISREG(info.st_mode) ? standard_stream_of(info) : -1;
  if (!S_ISREG(info.st_mode) || stream_fd_ >= 0) {
    way_ = Way::kStream;
    return true;
  }
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return fail(errno, error);
  target_ = resolved;
  std::free(resolved);
  // A file put in its place would lose the other names of the file, and its owner
  // unless the writer can give it back.
  const bool can_own = info.st_uid == ::geteuid() || ::geteuid() == 0;
  way_ = info.st_nlink == 1 && can_own && folder_takes_a_new_file(folder_of(target_))
             ? Way::kReplace
             : Way::kInPlace;
  return true;
}

bool OutputFile::check(const std::string& path, std::string* error) {
  if (!plan(path, error)) return false;
  int fd = -1;
  switch (way_) {
    case Way::kStream:
      if (stream_fd_ >= 0) return true;
      // Kept open until the file is written: closed, a FIFO's reader would take it
      // for the end and go.
      fd_ = open_stream(target_);
      return fd_ >= 0 || fail(errno, error);
    case Way::kReplace: {
      if (!exists_) {
        // The name itself (a folder that takes it, a name not too long); O_EXCL, so
        // that only a file made here goes again.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) break;
        ::close(fd);
        ::unlink(path.c_str());
      }
      // And the file written beside it before the rename.
      std::string temp_path;
      fd = create_temp_in(folder_of(target_), &temp_path);
      if (fd >= 0) ::unlink(temp_path.c_str());
      break;
    }
    case Way::kInPlace:
      fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
      break;
  }
  if (fd < 0) return fail(errno, error);
  ::close(fd);
  return true;
}

// A new file beside the old one, with its mode and its owner; -1 and errno on failure.
int OutputFile::make_new_beside(std::string* temp_path) const {
  int fd = create_temp_in(folder_of(target_), temp_path);
  if (fd < 0 || !exists_) return fd;
  // Owner first: a change of owner clears the set-id bits that the mode then gives back.
  if (uid_ != ::geteuid() || gid_ != ::getegid()) {
    if (::fchown(fd, uid_, gid_) != 0) {
      // Only root may give a file away: for anyone else the new one stays theirs.
    }
  }
  (void)::fchmod(fd, mode_);
  return fd;
}

bool OutputFile::replace(std::span<const uint8_t> bytes, std::string* error) {
  std::string temp_path;
  int fd = make_new_beside(&temp_path);
  if (fd < 0) return fail(errno, error);
  if (!write_and_close(fd, bytes) || ::rename(temp_path.c_str(), target_.c_str()) != 0) {
    int saved = errno;
    ::unlink(temp_path.c_str());
    return fail(saved, error);
  }
  return true;
}

bool OutputFile::write_in_place(std::span<const uint8_t> bytes, std::string* error) {
  int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return fail(errno, error);
  // The room first: a disk that cannot take the new content leaves the old one whole.
  struct stat info {};
  const auto size = static_cast<off_t>(bytes.size());
  if (::fstat(fd, &info) == 0 && size > info.st_size) {
    int refused = ::posix_fallocate(fd, 0, size);
    if (refused != 0 && refused != EOPNOTSUPP && refused != EINVAL) {
      ::close(fd);
      return fail(refused, error);
    }
  }
  if (!write_all(fd, bytes.data(), bytes.size()) || ::ftruncate(fd, size) != 0) {
    int saved = errno;
    ::close(fd);
    return fail(saved, error);
  }
  if (::close(fd) != 0) return fail(errno, error);
  return true;
}

bool OutputFile::write_whole(std::span<const uint8_t> bytes, std::string* error) {
  switch (way_) {
    case Way::kStream: {
      if (stream_fd_ >= 0) {
        return write_all(stream_fd_, bytes.data(), bytes.size()) || fail(errno, error);
      }
      int fd = std::exchange(fd_, -1);
      if (fd < 0) fd = open_stream(target_);
      if (fd < 0 || !write_and_close(fd, bytes)) return fail(errno, error);
      return true;
    }
    case Way::kReplace:
      return replace(bytes, error);
    case Way::kInPlace:
      return write_in_place(bytes, error);
  }
  return false;
}

bool OutputFile::begin(std::string* error) {
  switch (way_) {
    case Way::kStream:
      if (stream_fd_ >= 0 || fd_ >= 0) return true;
      fd_ = open_stream(target_);
      break;
    case Way::kReplace:
      fd_ = make_new_beside(&new_path_);
      if (fd_ < 0) new_path_.clear();
      break;
    case Way::kInPlace:
      fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      break;
  }
  return fd_ >= 0 || fail(errno, error);
}

bool OutputFile::put_in_place(std::string* error) {
  if (new_path_.empty()) return true;
  if (::rename(new_path_.c_str(), target_.c_str()) != 0) {
    int saved = errno;
    drop();
    return fail(saved, error);
  }
  new_path_.clear();
  return true;
}

bool OutputFile::end(std::string* error) {
  if (fd_ >= 0 && ::close(std::exchange(fd_, -1)) != 0) {
    int saved = errno;
    drop();
    return fail(saved, error);
  }
  return put_in_place(error);
}

void OutputFile::drop() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!new_path_.empty()) ::unlink(new_path_.c_str());
  new_path_.clear();
}

std::string cannot_write(const std::string& path, const std::string& reason) {
  return "cannot write " + quote(path, kWhole) + ": " + reason;
}

bool write_file_whole(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
  OutputFile file;
  return file.plan(path, error) && file.write_whole(bytes, error);
}

}  // namespace host
