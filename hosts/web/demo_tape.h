#pragma once
// A demo recorded on the page: the same text the other hosts' recorder writes, one
// line a frame, kept in memory for the page to take once the run is over. The frame
// boundaries are the session's: each frame is written when the next one begins, and
// the frame still open when the run ends is written last.

#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace host {

class DemoTape {
 public:
  explicit DemoTape(int64_t time_s);

  // Writes the frames the machine has finished since the last call.
  void catch_up(const pc::Machine& machine);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  uint64_t frames_written_ = 0;
};

}  // namespace host
