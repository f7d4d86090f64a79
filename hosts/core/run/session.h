#pragma once
// What every host does at a frame boundary, whatever shows the picture: keep the
// recording, stop at the frame budget or the demo's end, feed the demo, act on
// signals and on the ends a host asks for. The session decides; each host carries
// the decision out its own way.

#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/core/demo/demo.h"
#include "hosts/core/demo/demo_format.h"
#include "hosts/core/run/refresh_sink.h"
#include "platform/machine.h"

namespace host {

class Keyframes;

// What the frame boundary decided.
struct FrameDecision {
  std::optional<pc::EndReason> end;  // the run ends at this key test
  bool live_input = false;           // the host feeds this frame's input (no demo)
};

class Session {
 public:
  // `playback` and `recording` may be null; both outlive the session. The demo is read
  // a frame at a time as the run plays it, from its first frame.
  Session(std::optional<uint64_t> frame_limit, DemoStream* playback, DemoSink* recording);

  // Called from a host's key_test, before any live input is fed; `requested` is an
  // end the host itself saw since the last frame (the window closed, Ctrl+Break).
  // Records the frame just finished, decides whether the run ends here, and feeds the
  // demo's next frame into the machine.
  FrameDecision begin_frame(pc::Machine& machine, std::optional<pc::EndReason> requested);

  // At the end of a run, however it ended (`end` as run_game returns it): record the
  // frame still open. The game ends itself (Esc) in a frame played whole; a run cut
  // short ends at the key test of a frame that then never runs, which is recorded as
  // the ^C it was when the end was a break (so the recording plays back to the same
  // end) and left out otherwise.
  void finish(std::optional<pc::EndReason> end);

  bool playing() const { return playback_ != nullptr; }

  // From now on the recording goes to `recording` (null for none) instead of the one
  // the session was made with. Before the run; it outlives the session.
  void record_to(DemoSink* recording) { recording_ = recording; }

  // Every picture the display shows goes to `sink` too, after the sinks added before
  // it; each outlives the session. Added before the run, so that a frame never finds
  // the list growing.
  void add_sink(RefreshSink* sink) { sinks_.push_back(sink); }
  bool capturing() const { return !sinks_.empty(); }
  // From now on a keyframe goes to `keyframes` every so often (keyframes.h). Before
  // the run; it outlives the session.
  void keep_keyframes(Keyframes* keyframes) { keyframes_ = keyframes; }
  void present(uint64_t refresh, const pc::Machine& machine) {
    for (RefreshSink* sink : sinks_) sink->present(refresh, machine);
  }

 private:
  std::optional<uint64_t> frame_limit_;
  DemoStream* playback_;
  DemoSink* recording_;
  uint64_t frames_recorded_ = 0;
  std::vector<RefreshSink*> sinks_;
  Keyframes* keyframes_ = nullptr;
};

// The calendar time the clock reads at switch-on: --time when given, else the demo's
// own, else now.
int64_t start_time_s(std::optional<int64_t> time_option, const DemoStream* playback);

}  // namespace host
