#pragma once
// When a host presents the picture: on the machine's own refresh grid
// (pc::RefreshTiming), refresh n at start_us(n) of the host's clock. Deadlines are
// computed from the refresh number, never by adding a rounded period, so they do not
// drift. Pure logic: the clock, the sleeping and the presenting are handed in.
//
// The game's wait after it has drawn a frame is the one place where the picture is
// known to stand still until a known moment: a refresh inside that wait would show
// the picture already there, so it is shown when the wait begins, as a VGA scans out
// what was written at once. It is the same refresh, with the same number, only sooner;
// every refresh is still presented once, in order, with the picture its own moment
// shows.

#include <cstdint>

namespace host {

class RefreshPacer {
 public:
  // Further behind than this and the missed refreshes are dropped, not caught up.
  static constexpr uint64_t kMaxLateRefreshes = 3;

  // What a wait needs from its host.
  class Hooks {
   public:
    virtual ~Hooks() = default;
    virtual uint64_t now_us() = 0;
    virtual void sleep_until_us(uint64_t deadline_us) = 0;  // returns at once if past
    virtual void pump_events() = 0;
    virtual void present() = 0;
  };

  uint64_t next_refresh() const { return next_refresh_; }
  uint64_t next_deadline_us() const;
  bool due(uint64_t now_us) const { return now_us >= next_deadline_us(); }

  // A refresh was presented; `now_us` is the time after it. Moves to the next slot
  // of the grid, or to the first slot after now when far behind.
  void presented(uint64_t now_us);

  // A refresh whose deadline has passed is presented now (the top of the game's frame:
  // the picture its moment showed is still there). Returns whether one was.
  bool present_if_due(Hooks& hooks);

  // Returns at `until_us`, presenting every refresh due before then on its deadline.
  void wait_until(uint64_t until_us, Hooks& hooks);

  // The same, for a wait the game begins right after drawing (its delay), in which
  // nothing it shows can change: the first refresh due by `until_us` (or one already
  // overdue) is presented at once, and any later one on its deadline. A frame's
  // delay of 10 ms holds one refresh at most, so the game's frames cost one sleep
  // each, not one for the frame and one for the refresh.
  void wait_after_drawing(uint64_t until_us, Hooks& hooks);

 private:
  uint64_t next_refresh_ = 0;
};

}  // namespace host
