#pragma once
// The demo file's text, written in one place: the header and a frame's line. The
// grammar that reads it back is in demo.h.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/run_context.h"

namespace host {

inline constexpr std::string_view kDemoMagic = "brombel-demo 1";

// "brombel-demo 1\ntime SECONDS\n"
std::string demo_header(int64_t time_s);

// The longest demo there is: over a day of play at the game's pace. A recording stops
// here and a reader refuses anything longer, so every recording plays back.
inline constexpr uint64_t kMaxDemoFileBytes = uint64_t{128} << 20;

// "255 -32768 -32768 65535\n" is the longest line.
inline constexpr size_t kMaxDemoLineBytes = 24;
// Formats one frame's line into `out` (no allocation) and returns its length.
size_t format_demo_line(const pc::FrameReadings& frame, std::span<char, kMaxDemoLineBytes> out);

// Where a run's frames go as they pass: a file, or the page's memory.
class DemoSink {
 public:
  virtual ~DemoSink() = default;
  virtual void write(const pc::FrameReadings& frame) = 0;
  // No more frames: the recording is complete.
  virtual void close() = 0;
};

// A recording kept in memory, for a host with no files (the page). It stops at
// `max_bytes` as a recording to a file does, so that it still plays back, and tells
// `on_full` (when there is one) once, as it stops. Its text grows in steps that keep
// its room within twice what it holds.
class DemoTape final : public DemoSink {
 public:
  explicit DemoTape(int64_t time_s, uint64_t max_bytes = kMaxDemoFileBytes,
                    void (*on_full)() = nullptr)
      : text_(demo_header(time_s)), max_bytes_(max_bytes), on_full_(on_full) {}
  void write(const pc::FrameReadings& frame) override;
  void close() override {}
  const std::string& text() const { return text_; }
  // The tape reached max_bytes: the frames since are not on it.
  bool full() const { return full_; }

 private:
  std::string text_;
  uint64_t max_bytes_;
  void (*on_full_)();
  bool full_ = false;
};

}  // namespace host
