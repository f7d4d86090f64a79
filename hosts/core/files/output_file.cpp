#include "hosts/core/files/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "hosts/core/files/quoted.h"
#include "hosts/core/files/write_all.h"

namespace host {

namespace {

enum class Way { kStream, kReplace, kInPlace };

struct Plan {
  Way way = Way::kReplace;
  std::string target;  // what is opened or replaced: the path, its links followed
  int stream_fd = -1;  // the standard stream the path names, if it names one
  bool exists = false;
  struct stat info {};  // of the file there, if there is one
};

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

std::string reason(const Plan& plan, int error_number) {
  if (error_number == ENXIO && plan.exists && S_ISFIFO(plan.info.st_mode)) {
    return "no program is reading the FIFO";
  }
  return std::strerror(error_number);
}

bool fail(const std::string& path, const Plan& plan, int error_number, std::string* error) {
  *error = cannot_write(path, reason(plan, error_number));
  return false;
}

// How `path` will be written; false, with *error, where it cannot be.
bool plan_output(const std::string& path, Plan* plan, std::string* error) {
  struct stat link_info {};
  if (path.empty() || ::lstat(path.c_str(), &link_info) != 0) {
    if (!path.empty() && errno == ENOENT) {
      plan->way = Way::kReplace;  // nothing there yet: made beside, renamed into place
      plan->target = path;
      return true;
    }
    return fail(path, *plan, path.empty() ? ENOENT : errno, error);
  }
  if (::stat(path.c_str(), &plan->info) != 0) {
    if (errno == ENOENT && S_ISLNK(link_info.st_mode)) {
      char to[PATH_MAX];
      ssize_t size = ::readlink(path.c_str(), to, sizeof to - 1);
      std::string where =
          size > 0 ? " (" + quote({to, static_cast<size_t>(size)}, kWhole) + ")" : "";
      *error = cannot_write(path, "the link points at nothing" + where);
      return false;
    }
    return fail(path, *plan, errno, error);
  }
  plan->exists = true;
  if (S_ISDIR(plan->info.st_mode)) return fail(path, *plan, EISDIR, error);
  plan->stream_fd = S_ISREG(plan->info.st_mode) ? standard_stream_of(plan->info) : -1;
  if (!S_ISREG(plan->info.st_mode) || plan->stream_fd >= 0) {
    plan->way = Way::kStream;
    plan->target = path;
    return true;
  }
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return fail(path, *plan, errno, error);
  plan->target = resolved;
  std::free(resolved);
  // A file put in its place would lose the other names of the file, and its owner
  // unless the writer can give it back.
  const bool can_own = plan->info.st_uid == ::geteuid() || ::geteuid() == 0;
  plan->way =
      plan->info.st_nlink == 1 && can_own && folder_takes_a_new_file(folder_of(plan->target))
          ? Way::kReplace
          : Way::kInPlace;
  return true;
}

// Writes and closes `fd`; false with errno when either failed.
bool write_and_close(int fd, std::span<const uint8_t> bytes) {
  bool ok = write_all(fd, bytes.data(), bytes.size());
  int saved = errno;
  if (::close(fd) != 0 && ok) return false;
  errno = saved;
  return ok;
}

bool replace(const std::string& path, const Plan& plan, std::span<const uint8_t> bytes,
             std::string* error) {
  std::string temp_path;
  int fd = create_temp_in(folder_of(plan.target), &temp_path);
  if (fd < 0) return fail(path, plan, errno, error);
  if (plan.exists) {
    // Owner first: a change of owner clears the set-id bits that the mode then gives back.
    if (plan.info.st_uid != ::geteuid() || plan.info.st_gid != ::getegid()) {
      if (::fchown(fd, plan.info.st_uid, plan.info.st_gid) != 0) {
        // Only root may give a file away: for anyone else the new one stays theirs.
      }
    }
    (void)::fchmod(fd, plan.info.st_mode & 07777);
  }
  if (!write_and_close(fd, bytes) || ::rename(temp_path.c_str(), plan.target.c_str()) != 0) {
    int saved = errno;
    ::unlink(temp_path.c_str());
    return fail(path, plan, saved, error);
  }
  return true;
}

bool write_in_place(const std::string& path, const Plan& plan, std::span<const uint8_t> bytes,
                    std::string* error) {
  int fd = ::open(plan.target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return fail(path, plan, errno, error);
  // The room first: a disk that cannot take the new content leaves the old one whole.
  const auto size = static_cast<off_t>(bytes.size());
  if (size > plan.info.st_size) {
    int refused = ::posix_fallocate(fd, 0, size);
    if (refused != 0 && refused != EOPNOTSUPP && refused != EINVAL) {
      ::close(fd);
      return fail(path, plan, refused, error);
    }
  }
  if (!write_all(fd, bytes.data(), bytes.size()) || ::ftruncate(fd, size) != 0) {
    int saved = errno;
    ::close(fd);
    return fail(path, plan, saved, error);
  }
  if (::close(fd) != 0) return fail(path, plan, errno, error);
  return true;
}

}  // namespace

std::string cannot_write(const std::string& path, const std::string& reason) {
  return "cannot write " + quote(path, kWhole) + ": " + reason;
}

bool write_file_whole(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
  Plan plan;
  if (!plan_output(path, &plan, error)) return false;
  switch (plan.way) {
    case Way::kStream: {
      if (plan.stream_fd >= 0) {
        return write_all(plan.stream_fd, bytes.data(), bytes.size()) ||
               fail(path, plan, errno, error);
      }
      int fd = open_stream(plan.target);
      if (fd < 0 || !write_and_close(fd, bytes)) return fail(path, plan, errno, error);
      return true;
    }
    case Way::kReplace:
      return replace(path, plan, bytes, error);
    case Way::kInPlace:
      return write_in_place(path, plan, bytes, error);
  }
  return false;
}

bool check_writable(const std::string& path, std::string* error) {
  Plan plan;
  if (!plan_output(path, &plan, error)) return false;
  int fd = -1;
  switch (plan.way) {
    case Way::kStream:
      if (plan.stream_fd >= 0) return true;
      fd = open_stream(plan.target);
      break;
    case Way::kReplace: {
      if (!plan.exists) {
        // The name itself (a folder that takes it, a name not too long); O_EXCL, so
        // that only a file made here goes again.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) break;
        ::close(fd);
        ::unlink(path.c_str());
      }
      // And the file written beside it before the rename.
      std::string temp_path;
      fd = create_temp_in(folder_of(plan.target), &temp_path);
      if (fd >= 0) ::unlink(temp_path.c_str());
      break;
    }
    case Way::kInPlace:
      fd = ::open(plan.target.c_str(), O_WRONLY | O_CLOEXEC);
      break;
  }
  if (fd < 0) return fail(path, plan, errno, error);
  ::close(fd);
  return true;
}

}  // namespace host
