#include "hosts/core/run/keyframes.h"

#include "platform/run_context.h"

namespace host {

void Keyframes::at_frame_boundary(const pc::Machine& machine) {
  const uint64_t frames = pc::run().frames_begun;
  const game::Scene* scene = game::scene_in_play();
  if (frames == 0 || frames % kKeyframeEvery != 0 || scene == nullptr) return;
  // A new run counts its frames from 0 again: the keyframes of the one before go.
  if (!kept_.empty() && frames <= kept_.back().frames_begun) kept_.clear();
  // Six copies moved up by one every 10 s of play: nothing beside the frames.
  if (kept_.size() == kKeyframesKept) kept_.erase(kept_.begin());
  kept_.push_back(Keyframe{frames, *scene, machine});
}

const Keyframe* Keyframes::newest_up_to(uint64_t frames_begun) const {
  for (auto keyframe = kept_.rbegin(); keyframe != kept_.rend(); ++keyframe) {
    if (keyframe->frames_begun <= frames_begun) return &*keyframe;
  }
  return nullptr;
}

}  // namespace host
