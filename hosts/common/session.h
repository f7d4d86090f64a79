#pragma once
// What every host does at a frame boundary, whatever shows the picture: keep the
// recording, stop at the frame budget, feed the demo, act on signals.

#include <cstdint>
#include <optional>

#include "hosts/common/demo.h"
#include "hosts/common/gif_writer.h"
#include "hosts/common/options.h"
#include "platform/machine.h"

namespace host {

class Session {
 public:
  // `playback` and `recorder` may be null; both outlive the session.
  Session(std::optional<uint64_t> frame_limit, const Demo* playback, DemoRecorder* recorder);

  // Called from a host's key_test, before any live input is fed. Records the frame
  // just finished, ends the run (throws pc::RunEnd) at the frame limit, when the demo
  // has run out or after SIGINT/SIGTERM, and feeds the demo's next frame into the
  // machine. Returns true when a demo supplied this frame's input: the host then
  // feeds no live input until the next key test.
  bool begin_frame(pc::Machine& machine);

  // At the end of a run, however it ended (`end` as run_game returns it): record the
  // frame still open. The game ends itself (Esc) in a frame played whole; a run cut
  // short ends at the key test of a frame that then never runs, which is recorded as
  // the ^C it was when the end was a break (so the recording plays back to the same
  // end) and left out otherwise.
  void finish(pc::Machine& machine, std::optional<pc::EndReason> end);

  bool playing() const { return playback_ != nullptr; }

  // Every picture the display shows goes to `gif` too; null for none. It outlives
  // the session.
  void capture_to(GifWriter* gif) { gif_ = gif; }
  bool capturing() const { return gif_ != nullptr; }
  // The display showed refresh number `refresh` (70 a second since switch-on).
  void refreshed(uint64_t refresh, const pc::Machine& machine) {
    if (gif_ != nullptr) gif_->refreshed(refresh, machine);
  }

 private:
  std::optional<uint64_t> frame_limit_;
  const Demo* playback_;
  DemoRecorder* recorder_;
  uint64_t frames_recorded_ = 0;
  GifWriter* gif_ = nullptr;
};

// SIGINT and SIGTERM become a break at the next key test.
void install_signal_handlers();
// The break a signal asked for since the last call, if any.
std::optional<pc::EndReason> take_signal();

}  // namespace host
