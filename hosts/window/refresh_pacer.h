#pragma once
// When a host presents the picture: on the machine's own refresh grid
// (pc::RefreshTiming), refresh n at start_us(n) of the host's clock. Deadlines are
// computed from the refresh number, never by adding a rounded period, so they do not
// drift. Pure logic: the clock, the sleeping and the presenting are handed in.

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

  // Returns at `until_us`, presenting every refresh due before then on its deadline.
  void wait_until(uint64_t until_us, Hooks& hooks);

 private:
  uint64_t next_refresh_ = 0;
};

}  // namespace host
