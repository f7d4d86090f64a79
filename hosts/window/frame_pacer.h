#pragma once
// When the picture is refreshed: mode 13h shows 70 frames a second, so the host
// presents on the absolute grid frame * 1e9 / 70 ns of its own clock, the same grid
// the machine's retrace signal follows. Deadlines are computed from the frame number,
// never by adding a rounded period, so they do not drift. Pure logic: the clock,
// the sleeping and the presenting are handed in.

#include <cstdint>

namespace host {

class FramePacer {
 public:
  static constexpr int64_t kFramesPerSecond = 70;
  static constexpr int64_t kNsPerSecond = 1'000'000'000;
  // Further behind than this and the missed refreshes are dropped, not caught up.
  static constexpr int64_t kMaxLateFrames = 3;

  // What a wait needs from its host.
  class Hooks {
   public:
    virtual ~Hooks() = default;
    virtual int64_t now_ns() = 0;
    virtual void sleep_until_ns(int64_t deadline_ns) = 0;  // returns at once if past
    virtual void pump_events() = 0;
    virtual void present() = 0;
  };

  // The start of refresh `frame`, in ns of the host clock.
  static int64_t deadline_ns(int64_t frame) { return frame * kNsPerSecond / kFramesPerSecond; }

  int64_t next_frame() const { return next_frame_; }
  int64_t next_deadline_ns() const { return deadline_ns(next_frame_); }
  bool due(int64_t now_ns) const { return now_ns >= next_deadline_ns(); }

  // A refresh was presented; `now_ns` is the time after it. Moves to the next slot
  // of the grid, or to the first slot after now when far behind.
  void presented(int64_t now_ns);

  // Returns at `until_ns`, presenting every refresh due before then on its deadline.
  void wait_until(int64_t until_ns, Hooks& hooks);

 private:
  int64_t next_frame_ = 0;
};

}  // namespace host
