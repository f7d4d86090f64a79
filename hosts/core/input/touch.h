#pragma once
// A touch screen as the game's mouse, for any host that gets touches on its picture.
//
//   drag  steers: the finger's motion becomes mouse counts, the same scale on both
//         axes, so that a thumb's sweep across half the picture's width carries the
//         ship across its whole range (x -8..8, 1600 counts at 0.01 a count; the
//         range down, y -4..4, is 800 counts, a quarter of the width). Only the first
//         finger down steers; when it lifts, the next oldest one does.
//   tap   fires: a touch that ends within kTapMaxUs and never strays kTapSlopPx from
//         where it began holds the left button down for kTapHoldUs, long enough for
//         the game's once-a-frame read to see it (and a read that comes later still
//         sees it once: button_latch.h), then lets it go for kTapGapUs before the
//         next tap's press, so that two taps are two shots. A tap may be a second
//         finger's while the first steers.
//
// Motion within the slop is held back until the finger strays beyond it, then counted
// whole; a touch that ends as a tap moves nothing. Positions are in the element's CSS
// pixels (any unit works if the element's size is given in it); times are the host's
// clock in microseconds. Pure: the host hands in its events and reads the results.

#include <array>
#include <cstdint>

#include "hosts/core/input/button_latch.h"
#include "hosts/core/input/count_carry.h"

namespace host {

struct TouchPoint {
  int32_t id = 0;     // Touch.identifier, SDL's finger id: the same from start to end
  double x_px = 0.0;  // from the element's left edge
  double y_px = 0.0;  // from its top edge
};

// Counts since the last take_motion, positive right and down: the driver's counts at
// 100 % sensitivity (hand them to MouseDriver::add_motion).
struct TouchMotion {
  int32_t dx = 0;
  int32_t dy = 0;
};

class TouchSteering {
 public:
  // The ship's whole range across (16 units at 0.01 a count) ...
  static constexpr double kCountsPerSweep = 1600.0;
  // ... for a thumb's comfortable sweep: half the picture's width.
  static constexpr double kSweepOfPictureWidth = 0.5;
  // A touch this short and this still is a tap, as phones judge one.
  static constexpr uint64_t kTapMaxUs = 250'000;
  static constexpr double kTapSlopPx = 10.0;
  // The game reads the buttons once a frame (about 10 ms): four frames down, four up.
  static constexpr uint64_t kTapHoldUs = 40'000;
  static constexpr uint64_t kTapGapUs = 40'000;
  // Fingers followed at once; more are ignored until one lifts.
  static constexpr int kMaxTouches = 5;
  // Taps waiting for their press; taps faster than the game can see them fall away.
  static constexpr int kMaxWaitingTaps = 4;

  // The element's size in the positions' unit. The picture is shown in it at 4:3, as
  // large as fits (so the scale follows the shown picture's width, not the bars
  // beside it). Until this is called, drags move nothing.
  void set_element_size(double width_px, double height_px);

  void began(const TouchPoint& touch, uint64_t time_us);
  void moved(const TouchPoint& touch);
  void ended(const TouchPoint& touch, uint64_t time_us);
  // The system took the touch (a scroll, a gesture of its own): no tap, no more motion.
  void cancelled(int32_t id);
  // Every finger lifted and every waiting tap forgotten (a new game, the page hidden);
  // the element's size is kept.
  void clear();

  TouchMotion take_motion();
  // The driver's button bits at `now_us`: pc::kLeftButton while a tap's press lasts,
  // and once for a press that came and went since the last call (button_latch.h):
  // call it once for each reading the game takes. Times handed in should not go
  // backwards.
  uint16_t buttons_at(uint64_t now_us);

 private:
  struct Finger {
    bool down = false;
    int32_t id = 0;
    uint64_t order = 0;  // which finger came first
    uint64_t began_us = 0;
    double start_x = 0.0, start_y = 0.0;
    double last_x = 0.0, last_y = 0.0;
    bool dragging = false;  // strayed beyond the slop: not a tap
  };
  struct Press {
    uint64_t down_us = 0;
    uint64_t up_us = 0;
  };

  Finger* find(int32_t id);
  bool steers_now(const Finger& finger) const;
  void follow(Finger& finger, const TouchPoint& touch);
  void lift(Finger& finger);
  void steer(double dx_px, double dy_px);
  void tap(uint64_t time_us);

  double counts_per_px_ = 0.0;
  std::array<Finger, kMaxTouches> fingers_{};
  uint64_t next_order_ = 0;
  int steering_ = -1;  // index into fingers_ of the finger that steers, or -1
  CountCarry carry_x_;
  CountCarry carry_y_;
  TouchMotion motion_;
  std::array<Press, kMaxWaitingTaps> presses_{};  // in time order
  int press_count_ = 0;
  bool pressed_before_ = false;  // last_up_us_ holds the latest press's end
  uint64_t last_up_us_ = 0;
  ButtonLatch latch_;
};

}  // namespace host
