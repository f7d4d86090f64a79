/*
 * Settles, at the boundary between two frames, what the last frame leaves in the recording and
 * where the next frame's input comes from. begin_frame compares its own count of recorded frames
 * with the run's count of begun ones, so a frame is written once its readings are complete. Ends
 * are weighed after that write, so the finished frame is kept whichever end wins. finish applies
 * the same comparison to the frame still open, then closes the recording.
 */
#include "hosts/core/run/session.h"

#include <ctime>

#include "hosts/core/run/keyframes.h"
#include "hosts/core/run/signals.h"

namespace host {

Session::Session(std::optional<uint64_t> frame_limit, DemoStream* playback, DemoSink* recording)
    : frame_limit_(frame_limit), playback_(playback), recording_(recording) {}

void Session::finish(std::optional<pc::EndReason> end) {
  if (recording_ == nullptr) return;
  const pc::RunContext& run = pc::run();
  if (frames_recorded_ < run.frames_begun) {
    if (!end.has_value()) {
      recording_->write(run.readings);  // the frame that read Esc
    } else if (*end == pc::EndReason::kBreak) {
      recording_->write(pc::FrameReadings{pc::key::kCtrlC, 0, 0, 0});
    }
    ++frames_recorded_;
  }
  recording_->close();
}

FrameDecision Session::begin_frame(pc::Machine& machine, std::optional<pc::EndReason> requested) {
  const pc::RunContext& run = pc::run();
  if (keyframes_ != nullptr) keyframes_->at_frame_boundary(machine);
  if (recording_ != nullptr && frames_recorded_ < run.frames_begun) {
    recording_->write(run.readings);
    ++frames_recorded_;
  }
  // A pending signal replaces the end the host asked for.
  if (std::optional<pc::EndReason> signalled = take_signal()) requested = signalled;
  if (requested.has_value()) return FrameDecision{requested, false};

  uint64_t frame = run.frames_begun;  // frames already run
  // With a limit of 3, frames 0, 1 and 2 run and the fourth key test ends the run; a limit of 0
  // ends it at the first.
  if (frame_limit_.has_value() && frame >= *frame_limit_) {
    return FrameDecision{pc::EndReason::kFrameLimit, false};
  }
  if (playback_ == nullptr) return FrameDecision{std::nullopt, true};
  // One key test a frame: the demo's next line is this frame's.
  std::optional<pc::FrameReadings> next = playback_->next_frame();
  if (!next.has_value()) return FrameDecision{pc::EndReason::kDemoOver, false};

  const pc::FrameReadings& input = *next;
  // Keys left from earlier frames would otherwise be read ahead of the demo's. A key of 0 stands
  // for no key, so nothing is pushed.
  machine.keyboard.clear();
  if (input.key != 0) machine.keyboard.push(pc::KeyStroke{input.key, 0});
  machine.mouse.set_motion(input.dx, input.dy);
  machine.mouse.set_buttons(input.buttons);
  return FrameDecision{std::nullopt, false};
}

int64_t start_time_s(std::optional<int64_t> time_option, const DemoStream* playback) {
  if (time_option.has_value()) return *time_option;
  if (playback != nullptr) return playback->time_s();
  return static_cast<int64_t>(std::time(nullptr));
}

}  // namespace host
