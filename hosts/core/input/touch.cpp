/*
 * Turns finger events into mouse motion and timed button presses. began gives a finger a slot and
 * the steering if no other has it. moved and ended go through follow, which passes the steering
 * finger's travel to steer, where it gathers in motion_ until take_motion empties it. ended may
 * also queue a press through tap, and buttons_at feeds the queue to the latch as its times come.
 */
#include "hosts/core/input/touch.h"

#include <algorithm>
#include <cmath>

#include "platform/mouse_driver.h"

namespace host {

namespace {

constexpr double kPictureAspect = 4.0 / 3.0;  // mode 13h on a 4:3 monitor

}  // namespace

void TouchSteering::set_element_size(double width_px, double height_px) {
  double picture_width_px = std::min(width_px, height_px * kPictureAspect);
  // An 800 by 300 element shows a picture 400 wide, so a pixel is 1600 / (0.5 * 400) = 8 counts.
  counts_per_px_ = picture_width_px > 0.0
                       ? kCountsPerSweep / (kSweepOfPictureWidth * picture_width_px)
                       : 0.0;  // no picture on screen: nothing to steer by
}

TouchSteering::Finger* TouchSteering::find(int32_t id) {
  for (Finger& finger : fingers_) {
    if (finger.down && finger.id == id) return &finger;
  }
  return nullptr;
}

void TouchSteering::began(const TouchPoint& touch, uint64_t time_us) {
  if (find(touch.id) != nullptr) return;  // a start seen twice
  auto free = std::find_if(fingers_.begin(), fingers_.end(),
                           [](const Finger& finger) { return !finger.down; });
  if (free == fingers_.end()) return;
  *free = Finger{true,       touch.id,   next_order_++, time_us, touch.x_px,
                 touch.y_px, touch.x_px, touch.y_px,    false};
  if (steering_ < 0) steering_ = static_cast<int>(free - fingers_.begin());
}

void TouchSteering::moved(const TouchPoint& touch) {
  if (Finger* finger = find(touch.id)) follow(*finger, touch);
}

void TouchSteering::ended(const TouchPoint& touch, uint64_t time_us) {
  Finger* finger = find(touch.id);
  if (finger == nullptr) return;
  // Followed before the tap test, so a finger whose last position is the first beyond the slop is
  // already dragging and makes no tap.
  follow(*finger, touch);
  if (!finger->dragging && time_us >= finger->began_us && time_us - finger->began_us <= kTapMaxUs) {
    tap(time_us);
  }
  lift(*finger);
}

void TouchSteering::cancelled(int32_t id) {
  if (Finger* finger = find(id)) lift(*finger);
}

void TouchSteering::clear() {
  const double counts_per_px = counts_per_px_;  // the element is still there
  *this = TouchSteering{};
  counts_per_px_ = counts_per_px;
}

bool TouchSteering::steers_now(const Finger& finger) const {
  // Compared by address: `finger` must be an element of fingers_, not a copy.
  return steering_ >= 0 && &finger == &fingers_[static_cast<size_t>(steering_)];
}

void TouchSteering::follow(Finger& finger, const TouchPoint& touch) {
  const bool steers = steers_now(finger);
  if (!finger.dragging) {
    double strayed_px = std::hypot(touch.x_px - finger.start_x, touch.y_px - finger.start_y);
    if (strayed_px > kTapSlopPx) {
      finger.dragging = true;
      // The motion held back within the slop counts now, whole.
      if (steers) steer(touch.x_px - finger.start_x, touch.y_px - finger.start_y);
    }
  } else if (steers) {
    steer(touch.x_px - finger.last_x, touch.y_px - finger.last_y);
  }
  // Kept for fingers that do not steer as well, so a dragging one that takes over adds only its
  // travel from then on.
  finger.last_x = touch.x_px;
  finger.last_y = touch.y_px;
}

void TouchSteering::lift(Finger& finger) {
  // Cleared first, so the search below cannot choose this finger again.
  finger.down = false;
  if (!steers_now(finger)) return;
  // The oldest finger still down steers on, from where it is now.
  steering_ = -1;
  uint64_t oldest = UINT64_MAX;
  for (size_t i = 0; i < fingers_.size(); ++i) {
    if (fingers_[i].down && fingers_[i].order < oldest) {
      oldest = fingers_[i].order;
      steering_ = static_cast<int>(i);
    }
  }
}

void TouchSteering::steer(double dx_px, double dy_px) {
  motion_.dx += carry_x_.take(dx_px * counts_per_px_);
  motion_.dy += carry_y_.take(dy_px * counts_per_px_);
}

void TouchSteering::tap(uint64_t time_us) {
  if (press_count_ == kMaxWaitingTaps) return;
  uint64_t down_us = time_us;
  // After a press from 100,000 to 140,000 us, a tap at 120,000 goes down at 180,000 and up at
  // 220,000.
  if (pressed_before_) down_us = std::max(down_us, last_up_us_ + kTapGapUs);
  last_up_us_ = down_us + kTapHoldUs;
  pressed_before_ = true;
  presses_[static_cast<size_t>(press_count_++)] = Press{down_us, last_up_us_};
}

TouchMotion TouchSteering::take_motion() {
  TouchMotion taken = motion_;
  motion_ = TouchMotion{};
  return taken;
}

uint16_t TouchSteering::buttons_at(uint64_t now_us) {
  // Every press begun by now goes through the latch, so one that also ended since the
  // last reading (a game that read late) still reads as pressed once.
  int over = 0;
  for (; over < press_count_; ++over) {
    const Press& press = presses_[static_cast<size_t>(over)];
    if (press.down_us > now_us) break;
    latch_.set(pc::kLeftButton);
    // A press still going stays queued, and later calls set it again until its end has come.
    if (press.up_us > now_us) break;
    latch_.set(0);
  }
  if (over > 0) {
    std::copy(presses_.begin() + over, presses_.begin() + press_count_, presses_.begin());
    press_count_ -= over;
  }
  return latch_.read();
}

}  // namespace host
