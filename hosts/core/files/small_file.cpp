#include "hosts/core/files/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "hosts/core/files/quoted.h"

namespace host {

namespace {

// What a file of this mode is, in a player's words; "" for a regular file.
const char* kind_of(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string size_text(size_t bytes) {
  if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + " bytes";
}

SmallFile refused(SmallFile::Outcome outcome, std::string reason) {
  SmallFile file;
  file.outcome = outcome;
  file.reason = std::move(reason);
  return file;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

SmallFile read_small_file(const std::string& path, size_t max_bytes) {
  const std::string shown = quote(path, kWhole);
  auto cannot_read = [&](int error_number) {
    return refused(
        error_number == ENOENT ? SmallFile::Outcome::kMissing : SmallFile::Outcome::kRefused,
        "cannot read " + shown + ": " + std::strerror(error_number));
  };
  auto not_a_file = [&](mode_t mode) {
    return refused(SmallFile::Outcome::kRefused, shown + " is " + kind_of(mode) + ", not a file");
  };
  auto too_big = [&](const std::string& size) {
    return refused(SmallFile::Outcome::kRefused,
                   shown + " is larger than " + size_text(max_bytes) + size);
  };
  // Looked at before it is opened: opening some devices does something (a tape
  // rewinds, a modem line hangs up).
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return cannot_read(errno);
  if (!S_ISREG(info.st_mode)) return not_a_file(info.st_mode);
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return cannot_read(errno);
  // What was opened is what counts: the path may name something else by now.
  if (::fstat(fd.get(), &info) != 0) return cannot_read(errno);
  if (!S_ISREG(info.st_mode)) return not_a_file(info.st_mode);
  if (static_cast<uint64_t>(info.st_size) > max_bytes) {
    return too_big(" (" + std::to_string(info.st_size) + " bytes)");
  }
  // One byte past the limit tells a file that grew since fstat (or one whose size the
  // kernel does not know, as in /proc) from one that fits.
  SmallFile file;
  file.outcome = SmallFile::Outcome::kRead;
  file.text.resize(max_bytes + 1);
  size_t taken = 0;
  while (taken < file.text.size()) {
    ssize_t n = ::read(fd.get(), file.text.data() + taken, file.text.size() - taken);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return cannot_read(errno);
    if (n == 0) break;
    taken += static_cast<size_t>(n);
  }
  if (taken > max_bytes) return too_big("");
  file.text.resize(taken);
  return file;
}

}  // namespace host
