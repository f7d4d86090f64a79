#include "hosts/web/demo_tape.h"

namespace host {

DemoTape::DemoTape(int64_t time_s)
    : text_("brombel-demo 1\ntime " + std::to_string(time_s) + "\n") {}

void DemoTape::catch_up(const pc::Machine& machine) {
  // Only the frame begun last has its readings at hand; the machine begins one frame
  // at each key test, and this is called at every one.
  if (frames_written_ >= machine.frames_begun) return;
  const pc::FrameReadings& frame = machine.readings;
  text_ += std::to_string(frame.key) + ' ' + std::to_string(frame.dx) + ' ' +
           std::to_string(frame.dy) + ' ' + std::to_string(frame.buttons) + '\n';
  ++frames_written_;
}

}  // namespace host
