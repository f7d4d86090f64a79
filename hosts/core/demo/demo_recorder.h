#pragma once
// A run's input recorded into a demo file as it is played.

#include <cstdint>
#include <string>

#include "hosts/core/demo/demo_format.h"

namespace host {

// Writes a demo as the frames pass: every line reaches the file as soon as its frame
// is complete, so a run that is killed keeps the frames it played. Should a write fail
// (disk full), recording stops and the file keeps the frames written before.
class DemoRecorder final : public DemoSink {
 public:
  // A recording stops at `max_bytes` as at a full disk, so that it still plays back.
  explicit DemoRecorder(uint64_t max_bytes = kMaxDemoFileBytes) : max_bytes_(max_bytes) {}
  DemoRecorder(const DemoRecorder&) = delete;
  DemoRecorder& operator=(const DemoRecorder&) = delete;
  ~DemoRecorder();

  bool open(const std::string& path, int64_t time_s, std::string* error);
  void write(const pc::FrameReadings& frame) override;
  void close() override;
  bool is_open() const { return fd_ >= 0; }
  // Why recording stopped early (an errno), or 0 while every frame reached the file;
  // kept after close(), so that the run can say so at its end.
  int error_number() const { return error_number_; }

 private:
  uint64_t max_bytes_;
  int fd_ = -1;
  int64_t written_ = 0;  // bytes of whole lines in the file
  bool failed_ = false;  // a write failed: the file ends at the last whole line
  int error_number_ = 0;
};

}  // namespace host
