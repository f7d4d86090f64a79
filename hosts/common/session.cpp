/*
 * Works between two frames: it records the finished frame's readings, turns a noted signal or the
 * frame limit into the end of the run, and loads a demo frame into the keyboard and mouse. The
 * signal handler shares one variable with take_signal, and finish relies on the frame count that
 * begin_frame keeps.
 */
#include "hosts/common/session.h"

#include <csignal>

namespace host {

namespace {
// The handler does no more than store the number here, as little else is allowed in a signal
// handler; a second signal before the next take_signal replaces the first.
volatile std::sig_atomic_t g_signal = 0;

extern "C" void note_signal(int signal_number) { g_signal = signal_number; }
}  // namespace

void install_signal_handlers() {
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A file-size limit then shows as a failed write that the run reports, not a kill.
  std::signal(SIGXFSZ, SIG_IGN);
}

std::optional<pc::EndReason> take_signal() {
  int signal_number = g_signal;
  if (signal_number == 0) return std::nullopt;
  g_signal = 0;
  return signal_number == SIGTERM ? pc::EndReason::kTerminated : pc::EndReason::kBreak;
}

Session::Session(std::optional<uint64_t> frame_limit, const Demo* playback, DemoRecorder* recorder)
    : frame_limit_(frame_limit), playback_(playback), recorder_(recorder) {}

void Session::finish(pc::Machine& machine, std::optional<pc::EndReason> end) {
  if (recorder_ != nullptr && frames_recorded_ < machine.frames_begun) {
    if (!end.has_value()) {
      recorder_->write(machine.readings);  // the frame that read Esc
    } else if (*end == pc::EndReason::kBreak) {
      recorder_->write(pc::FrameReadings{pc::key::kCtrlC, 0, 0, 0});
    }
    ++frames_recorded_;
  }
  if (recorder_ != nullptr) recorder_->close();
}

bool Session::begin_frame(pc::Machine& machine) {
  // Done before the ends below are tested, so the finished frame is kept even when this call
  // throws.
  if (recorder_ != nullptr && frames_recorded_ < machine.frames_begun) {
    recorder_->write(machine.readings);
    ++frames_recorded_;
  }
  if (std::optional<pc::EndReason> reason = take_signal()) machine.request_break(*reason);
  if (machine.pending_break.has_value()) return false;  // the machine acts on it

  uint64_t frame = machine.frames_begun;  // frames already run
  // A limit of 3 throws once frames_begun is 3.
  if (frame_limit_.has_value() && frame >= *frame_limit_) {
    throw pc::RunEnd{pc::EndReason::kFrameLimit};
  }
  if (playback_ == nullptr) return false;
  if (frame >= playback_->frames.size()) throw pc::RunEnd{pc::EndReason::kDemoOver};

  const pc::FrameReadings& input = playback_->frames[frame];
  // A stroke left unread by the last frame would otherwise push the demo's keys into later frames.
  machine.keyboard.clear();
  if (input.key != 0) machine.keyboard.push(pc::KeyStroke{input.key, 0});
  machine.mouse.set_motion(input.dx, input.dy);
  machine.mouse.set_buttons(input.buttons);
  return true;
}

}  // namespace host
