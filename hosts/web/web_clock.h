#pragma once
// The page's time: the browser's monotonic clock (performance.now), counted from the
// moment the clock was made, and waits on the browser's timers. A wait gives the page
// back to the browser, so its events run and its pictures are drawn while the game
// waits; nothing spins.
//
// The clock can stand still (the game waiting at its first picture for the player, a
// replay paused), run faster than the browser's (a replay at 2x or 4x), or run ahead
// with no wait at all (a replay skipping to its end): the game paces itself on it
// alone, so it plays the same frames either way, only sooner or later. Faster is whole
// waits gone by at once, all but one of every two or four: a browser's timer cannot
// wait the quarter of a frame's 10 ms (it waits 4 ms at least, once timers nest).

#include <cstdint>

#include "hosts/web/delay_deadlines.h"

namespace host {

class WebClock {
 public:
  WebClock();
  uint64_t now_us() const;

  // Returns at about `deadline_us` (one timer, rounded to the millisecond), or at once
  // if it has passed.
  void sleep_until_us(uint64_t deadline_us);

  // The C library's delay(): `duration_us` from when the last delay should have
  // ended, not from when its timer happened to wake (delay_deadlines.h).
  void delay_us(uint64_t duration_us);

  // From hold() to go_on() no time passes on the clock.
  void hold();
  void go_on();
  // From now on the clock runs `speed` times as fast as the browser's, 1 or more.
  void set_speed(int speed) { speed_ = speed < 1 ? 1 : speed; }
  // While running ahead, a sleep puts the clock at its deadline at once; the browser
  // still gets the page back every few milliseconds of its own time.
  void run_ahead() { running_ahead_ = true; }

 private:
  double browser_ms() const;

  uint64_t anchor_us_ = 0;  // what the clock read at anchor_ms_
  double anchor_ms_;
  bool held_ = false;
  int speed_ = 1;
  uint64_t sleeps_ = 0;
  bool running_ahead_ = false;
  double next_turn_ms_ = 0;  // when a clock running ahead gives the browser a turn
  DelayDeadlines delays_;
};

}  // namespace host
