#include "hosts/web/gif_replay.h"

#include <cstdio>

#include "hosts/captures/gif_encoder.h"
#include "hosts/core/run/run.h"
#include "hosts/core/run/session.h"
#include "hosts/core/run/virtual_clock.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/refresh.h"
#include "src/MAIN.h"

namespace host {

namespace {

constexpr uint64_t kGifUs = kGifSeconds * pc::RefreshTiming::kUsPerSecond;

// The virtual clock and display the headless host runs on, with the GIF taken
// only over the run's last kGifSeconds. The game paces each frame with its own delay,
// so the frame just played says how long the frames still to come will take.
class ReplayHost final : public VirtualClockHost {
 public:
  ReplayHost(Session& session, DemoStream& recording, const Keyframes* keyframes,
             const ReplayPacing& pacing, GifShape shape)
      : session_(session),
        recording_(recording),
        keyframes_(keyframes),
        frames_(recording.frame_count()),
        pacing_(pacing),
        gif_(shape) {
    next_pause_ms_ = pacing_.now_ms() + kReplaySliceMs;
  }

  // Only this much of the replay can be on the stack while the page has the browser
  // back (hosts/web/pausing_functions.txt): the frame's own work is done apart.
  std::optional<pc::EndReason> key_test(pc::Machine& machine) override {
    std::optional<pc::EndReason> end = begin_frame(machine);
    if (pacing_.now_ms() >= next_pause_ms_) {
      if (decided_) hand_over();  // never the start of a GIF that may begin again
      pacing_.pause(static_cast<double>(pc::run().frames_begun) / static_cast<double>(frames_));
      next_pause_ms_ = pacing_.now_ms() + kReplaySliceMs;
    }
    return end;
  }
  void finish() {
    gif_.finish();
    hand_over();
  }

  uint64_t went_on_from() const { return went_on_from_; }

 private:
  void hand_over() {
    std::string& bytes = gif_.bytes();
    if (bytes.empty()) return;
    pacing_.take(bytes.data(), bytes.size());
    bytes.clear();
  }

  [[gnu::noinline]] std::optional<pc::EndReason> begin_frame(pc::Machine& machine) {
    uint64_t frame = pc::run().frames_begun;
    if (frame > 0 && frame <= frames_) {
      const uint64_t frame_us = now_us() - frame_start_us_;
      if (!decided_) {
        // The GIF is taken from switch-on, in case the whole run is short enough; the
        // first frame's length says whether it is.
        decided_ = true;
        if (now_us() + (frames_ - frame) * frame_us > kGifUs) {
          capturing_ = false;
          gif_.restart();
          frame = go_on_from_keyframe(machine, frame, frame_us);
        }
      }
      if (!capturing_ && (frames_ - frame) * frame_us <= kGifUs) {
        // On the GIF's own grid of refreshes, as a GIF of the whole run takes them.
        constexpr uint64_t kEvery = GifEncoder::kRefreshesPerPicture;
        capturing_ = true;
        capture_from_ = (next_refresh() + kEvery - 1) / kEvery * kEvery;
      }
    }
    frame_start_us_ = now_us();
    present_due_refreshes(machine);
    return session_.begin_frame(machine, std::nullopt).end;
  }

  // Puts in place the newest keyframe at or before the frame the GIF begins at, as if
  // every frame up to it had been played: the clock on by as many frames' lengths, the
  // recording read past their lines, every refresh in them gone by. Returns the frame
  // count the replay goes on from.
  uint64_t go_on_from_keyframe(pc::Machine& machine, uint64_t frame, uint64_t frame_us) {
    game::Scene* scene = game::scene_in_play();
    if (keyframes_ == nullptr || frame_us == 0 || scene == nullptr) return frame;
    const uint64_t gif_frames = kGifUs / frame_us;
    if (frames_ <= gif_frames) return frame;
    const Keyframe* keyframe = keyframes_->newest_up_to(frames_ - gif_frames);
    if (keyframe == nullptr || keyframe->frames_begun <= frame) return frame;

    for (uint64_t skipped = frame; skipped < keyframe->frames_begun; ++skipped) {
      if (!recording_.next_frame().has_value()) return frame;  // cannot be: it was checked
    }
    skip_us((keyframe->frames_begun - frame) * frame_us);
    machine = keyframe->machine;
    *scene = keyframe->scene;
    pc::run().frames_begun = keyframe->frames_begun;
    went_on_from_ = keyframe->frames_begun;
    return keyframe->frames_begun;
  }

  void present_due_refreshes(const pc::Machine& machine) override {
    each_refresh_reached([&](uint64_t refresh) {
      if (capturing_ && refresh >= capture_from_) gif_.present(refresh, machine);
    });
  }

  Session& session_;
  DemoStream& recording_;
  const Keyframes* keyframes_;
  const uint64_t frames_;
  const ReplayPacing& pacing_;
  GifEncoder gif_;
  bool capturing_ = true;
  bool decided_ = false;  // whether the GIF goes on from switch-on is known
  uint64_t frame_start_us_ = 0;
  uint64_t capture_from_ = 0;
  uint64_t went_on_from_ = 0;
  double next_pause_ms_ = 0;
};

}  // namespace

uint64_t replay_to_gif(DemoStream& recording, const Keyframes* keyframes,
                       const ReplayPacing& pacing, GifShape shape) {
  pc::reset_machine();
  pc::machine().switch_on_time_s = recording.time_s();
  // The console's text (the credits) was shown once, by the run itself.
  FILE* console = pc::run().text_out;
  pc::run().text_out = nullptr;

  Session session(std::nullopt, &recording, nullptr);
  ReplayHost replay_host(session, recording, keyframes, pacing, shape);
  run_game(replay_host, session);

  pc::run().text_out = console;
  replay_host.finish();
  return replay_host.went_on_from();
}

}  // namespace host
