#pragma once
// The page's "Save GIF": the run played again from its recording, on a fresh machine
// and a virtual clock as the headless host plays a demo, nowhere to be seen, and the
// last 30 seconds of what a display would have shown made into an animated GIF.
//
// The game is deterministic: the same recording from the same switch-on time draws
// the same pictures, so the replay's pictures are the run's. The replay does not play
// the whole run again: once its first frame has said how long a frame lasts, it puts
// in place the newest keyframe the run kept before the GIF's 30 s (keyframes.h) and
// reads the recording on from there, so an hour's game takes no longer than a
// minute's. Until the last 30 s the replay only runs the game (no refresh goes to the
// GIF); the text console's output (the credits again) goes nowhere. The machine is the
// one machine there is: the replay leaves it as the run left it, at the game's end.
//
// The replay hands the page back to the browser every few milliseconds of real time,
// through `pause`, which is told how far the replay has come; before each pause the
// GIF's bytes made since go to `take`, so that the module's memory holds only a few
// pictures of it at a time.

#include <cstddef>
#include <cstdint>

#include "hosts/captures/gif_encoder.h"
#include "hosts/core/demo/demo.h"
#include "hosts/core/run/keyframes.h"

namespace host {

struct ReplayPacing {
  // Returns once the browser has had its turn; `done` is how far the replay has come,
  // 0 to 1.
  void (*pause)(double done);
  double (*now_ms)();  // a real clock, for when the next pause is due
  // The GIF's next bytes, in order; the last of them before replay_to_gif returns.
  void (*take)(const char* bytes, size_t size);
};

inline constexpr uint64_t kGifSeconds = 30;
// How long the replay runs before it pauses: short enough that the page stays smooth.
inline constexpr double kReplaySliceMs = 10;

// The GIF (of the whole run when it is shorter than kGifSeconds) goes to pacing.take.
// `recording` has been checked and is read from its first frame; `keyframes`, which
// may be null, are the run's own; `shape` is the GIF's size, as --gif-scale sets it for
// --gif. Returns the frame count the replay went on from: 0 when it played the run from
// switch-on.
uint64_t replay_to_gif(DemoStream& recording, const Keyframes* keyframes,
                       const ReplayPacing& pacing, GifShape shape = {});

}  // namespace host
