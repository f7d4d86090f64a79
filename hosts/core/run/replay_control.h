#pragma once
// A replay watched rather than played: the keys that steer a game (nothing steers a
// replay) pause it, speed it up or skip to its end. The same on every host that shows
// one; the host carries the state out in its waits:
//
//   Space or P  pause, and go on
//   1, 2, 4     the game's own speed, twice it, four times it
//   End         skip to the end: the rest plays with no wait, as fast as the machine
//               runs it, and the run ends where the replay does
//
// The game's input comes from the demo frame by frame whatever the speed, so the
// pictures are the recording's, only sooner. Pure: no clock, no keys of a host's own.

#include <cstdint>
#include <string_view>

#include "hosts/core/input/console_keys.h"

namespace host {

class ReplayControl {
 public:
  // A key went down during a replay (not a repeat of a held one); true when it was
  // one of the replay's keys.
  bool key_down(const KeyDown& key);
  // The same from a host's own controls (the page's buttons): a pause, going on at a
  // speed (1, 2 or 4; any other keeps the one it had), the skip to the end.
  void pause() { paused_ = true; }
  void play_at(int speed);
  void skip_to_end() { skipping_ = true; }

  bool paused() const { return paused_ && !skipping_; }
  bool skipping() const { return skipping_; }
  int speed() const { return speed_; }
  // How long the game's wait of `ms` lasts in the replay: shorter at a higher speed,
  // nothing while skipping to the end. (A pause is the host's to wait out first.)
  uint64_t delay_us(uint32_t ms) const;
  // The replay's state in a few words for a title or a line on the page: "" while it
  // plays at its own speed, else "paused", "2x", "4x" or "skipping to the end".
  std::string_view state() const;

 private:
  bool paused_ = false;
  bool skipping_ = false;
  int speed_ = 1;
};

}  // namespace host
