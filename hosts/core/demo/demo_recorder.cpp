#include "hosts/core/demo/demo_recorder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "hosts/core/files/write_all.h"

namespace host {

DemoRecorder::~DemoRecorder() { close(); }

bool DemoRecorder::open(OutputFile file, int64_t time_s, std::string* error) {
  close();
  error_number_ = 0;
  file_ = std::move(file);
  std::string header = demo_header(time_s);
  if (!file_.begin(error)) return false;
  if (!write_all(file_.fd(), header.data(), header.size())) {
    *error = cannot_write(file_.path(), std::strerror(errno));
    file_.drop();
    return false;
  }
  if (!file_.put_in_place(error)) return false;
  open_ = true;
  written_ = static_cast<int64_t>(header.size());
  return true;
}

bool DemoRecorder::open(const std::string& path, int64_t time_s, std::string* error) {
  OutputFile file;
  return file.check(path, error) && open(std::move(file), time_s, error);
}

void DemoRecorder::write(const pc::FrameReadings& frame) {
  if (!open_ || failed_) return;
  char line[kMaxDemoLineBytes];
  size_t size = format_demo_line(frame, line);
  // One write(2) for the whole line: a killed run leaves whole lines. Should the disk
  // refuse part of a line, the part is cut off again and recording stops, so that the
  // file stays a demo of the frames before, not one with a gap or a broken last line.
  if (static_cast<uint64_t>(written_) + size > max_bytes_) {
    failed_ = true;
    error_number_ = EFBIG;  // as a file-size limit says it
  } else if (write_all(file_.fd(), line, size)) {
    written_ += static_cast<int64_t>(size);
  } else {
    failed_ = true;
    error_number_ = errno;
    if (::ftruncate(file_.fd(), written_) != 0) {
      // The part line stays: a reader refuses it by its line number, and the frames
      // before it still play.
    }
  }
}

void DemoRecorder::close() {
  if (!open_) return;
  std::string ignored;  // in place since open: what is left is the close
  file_.end(&ignored);
  open_ = false;
  failed_ = false;
  written_ = 0;
}

}  // namespace host
