#include "hosts/core/demo/demo_recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hosts/core/files/quoted.h"
#include "hosts/core/files/write_all.h"

namespace host {

namespace {

std::string os_error(const std::string& path, int error_number) {
  return "cannot write " + quote(path, kWhole) + ": " + std::strerror(error_number);
}

}  // namespace

DemoRecorder::~DemoRecorder() { close(); }

bool DemoRecorder::open(const std::string& path, int64_t time_s, std::string* error) {
  close();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = os_error(path, errno);
    return false;
  }
  std::string header = demo_header(time_s);
  if (!write_all(fd, header.data(), header.size())) {
    *error = os_error(path, errno);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  written_ = static_cast<int64_t>(header.size());
  return true;
}

void DemoRecorder::write(const pc::FrameReadings& frame) {
  if (fd_ < 0 || failed_) return;
  char line[kMaxDemoLineBytes];
  size_t size = format_demo_line(frame, line);
  // One write(2) for the whole line: a killed run leaves whole lines. Should the disk
  // refuse part of a line, the part is cut off again and recording stops, so that the
  // file stays a demo of the frames before, not one with a gap or a broken last line.
  if (static_cast<uint64_t>(written_) + size > max_bytes_) {
    failed_ = true;
    error_number_ = EFBIG;  // as a file-size limit says it
  } else if (write_all(fd_, line, size)) {
    written_ += static_cast<int64_t>(size);
  } else {
    failed_ = true;
    error_number_ = errno;
    if (::ftruncate(fd_, written_) != 0) {
      // The part line stays: a reader refuses it by its line number, and the frames
      // before it still play.
    }
  }
}

void DemoRecorder::close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  failed_ = false;
  written_ = 0;
}

}  // namespace host
