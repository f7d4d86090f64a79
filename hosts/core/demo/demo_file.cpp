// Demos read from files, for the programs that have them (the page reads its demo from
// memory, and links none of this).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hosts/core/demo/demo.h"
#include "hosts/core/files/quoted.h"

namespace host {

namespace {

std::string cannot_read(const std::string& path, int error_number) {
  return "cannot read " + quote(path, kWhole) + ": " + std::strerror(error_number);
}

// A descriptor, read from where it stood when the stream began. A regular file can be
// read again from there; a pipe, a FIFO or a device cannot.
class FileInput final : public DemoInput {
 public:
  FileInput(int fd, bool owned) : fd_(fd), owned_(owned) {
    struct stat info {};
    start_ = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? ::lseek(fd, 0, SEEK_CUR) : -1;
  }
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;
  ~FileInput() override {
    if (owned_) ::close(fd_);
  }

  long read(char* into, size_t size) override {
    ssize_t n = 0;
    do {
      n = ::read(fd_, into, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) error_number_ = errno;
    return static_cast<long>(n);
  }
  bool can_rewind() override { return start_ >= 0; }
  bool rewind() override {
    if (::lseek(fd_, start_, SEEK_SET) == start_) return true;
    error_number_ = errno;
    return false;
  }
  std::string failure(const std::string& name) override { return cannot_read(name, error_number_); }

 private:
  int fd_;
  bool owned_;
  off_t start_ = -1;
  int error_number_ = 0;
};

}  // namespace

DemoStream::DemoStream(int fd, std::string name, DemoLimits limits)
    : DemoStream(std::make_unique<FileInput>(fd, false), std::move(name), limits) {}

std::string demo_input_name(const std::string& path) {
  return path == kStandardInputPath ? "standard input" : path;
}

std::unique_ptr<DemoInput> open_demo_input(const std::string& path, std::string* error) {
  if (path == kStandardInputPath) return std::make_unique<FileInput>(STDIN_FILENO, false);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = cannot_read(path, errno);
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    *error = cannot_read(path, EISDIR);
    return nullptr;
  }
  return std::make_unique<FileInput>(fd, true);
}

std::unique_ptr<DemoStream> open_demo(const std::string& path, std::string* error) {
  std::unique_ptr<DemoInput> input = open_demo_input(path, error);
  if (input == nullptr) return nullptr;
  auto demo = std::make_unique<DemoStream>(std::move(input), demo_input_name(path));
  if (!demo->check(error)) return nullptr;
  return demo;
}

}  // namespace host
