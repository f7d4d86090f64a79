#include "hosts/core/run/keyframes.h"

#include "platform/run_context.h"

namespace host {

void Keyframes::at_frame_boundary(const pc::Machine& machine) {
  const uint64_t frames = pc::run().frames_begun;
  const game::Scene* scene = game::scene_in_play();
  if (frames == 0 || frames % kKeyframeEvery != 0 || scene == nullptr) return;
  // A new run counts its frames from 0 again: the keyframes of the one before go.
  if (frames <= newest_frames_) kept_.clear();
  if (kept_.empty()) oldest_ = 0;
  newest_frames_ = frames;
  if (kept_.size() < kKeyframesKept) {
    kept_.push_back(Keyframe{frames, *scene, machine});
    return;
  }
  Keyframe& replaced = kept_[oldest_];
  replaced.frames_begun = frames;
  replaced.scene = *scene;
  replaced.machine = machine;
  oldest_ = (oldest_ + 1) % kKeyframesKept;
}

const Keyframe* Keyframes::newest_up_to(uint64_t frames_begun) const {
  const Keyframe* newest = nullptr;
  for (const Keyframe& keyframe : kept_) {
    if (keyframe.frames_begun <= frames_begun &&
        (newest == nullptr || keyframe.frames_begun > newest->frames_begun)) {
      newest = &keyframe;
    }
  }
  return newest;
}

}  // namespace host
