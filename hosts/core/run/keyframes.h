#pragma once
// Keyframes: the whole run as it stood at a frame boundary, kept now and then while
// it plays, so that a replay of its recording need not begin at switch-on. Between
// two frames the game is its scene (game::Scene) and the machine; the frame count says
// where in the recording that is. A replay that puts a keyframe in place and reads
// the recording on from there draws what the run drew from there, picture for
// picture: the demo sets each frame's keys, mouse counts and buttons anew, so input
// the live run had counted but not yet read makes no difference.
//
// Only the newest few are kept, spaced kKeyframeEvery frames apart: enough to reach
// back further than the end of any run needs (a GIF of its last 30 s).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/machine.h"
#include "src/MAIN.h"

namespace host {

struct Keyframe {
  uint64_t frames_begun = 0;  // frames run before it: the next key test opens the one after
  game::Scene scene;
  pc::Machine machine;
};

// 10 s of the game's frames (each waits 10 ms), and six of them: the newest keyframe
// at least 30 s before a run's end is never more than 40 s before it.
inline constexpr uint64_t kKeyframeEvery = 1000;
inline constexpr size_t kKeyframesKept = 6;

class Keyframes {
 public:
  // At a key test, before the frame's input: keeps a keyframe when the frame count is
  // a multiple of kKeyframeEvery and the game's frame loop is running.
  void at_frame_boundary(const pc::Machine& machine);
  // The newest keyframe taken after frame 0 and at or before `frames_begun`; null
  // when there is none.
  const Keyframe* newest_up_to(uint64_t frames_begun) const;
  void clear() { kept_.clear(); }
  size_t size() const { return kept_.size(); }

 private:
  std::vector<Keyframe> kept_;  // oldest first, up to kKeyframesKept
};

}  // namespace host
