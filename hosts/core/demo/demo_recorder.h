#pragma once
// A run's input recorded into a demo file as it is played.

#include <cstdint>
#include <string>

#include "hosts/core/demo/demo_format.h"
#include "hosts/core/files/output_file.h"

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

  // Begins the recording in `file`, checked before (OutputFile), or at `path`. Once its
  // header is written it takes the place of an old file at once, to be read as it
  // grows; refused, it leaves nothing there and an old file whole.
  bool open(OutputFile file, int64_t time_s, std::string* error);
  bool open(const std::string& path, int64_t time_s, std::string* error);
  void write(const pc::FrameReadings& frame) override;
  void close() override;
  bool is_open() const { return open_; }
  // Why recording stopped early (an errno), or 0 while every frame reached the file;
  // kept after close(), so that the run can say so at its end.
  int error_number() const { return error_number_; }

 private:
  uint64_t max_bytes_;
  OutputFile file_;
  bool open_ = false;
  int64_t written_ = 0;  // bytes of whole lines in the file
  bool failed_ = false;  // a write failed: the file ends at the last whole line
  int error_number_ = 0;
};

}  // namespace host
