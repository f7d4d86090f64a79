#include "hosts/web/web_clock.h"

#include <emscripten.h>

namespace host {

namespace {

constexpr double kUsPerMs = 1000.0;
// How long a clock running ahead keeps the browser waiting, at most: a frame's worth.
constexpr double kAheadSliceMs = 10;

}  // namespace

WebClock::WebClock() : anchor_ms_(emscripten_get_now()) {}

double WebClock::browser_ms() const { return emscripten_get_now(); }

uint64_t WebClock::now_us() const {
  if (held_) return anchor_us_;
  double elapsed_ms = browser_ms() - anchor_ms_;
  return anchor_us_ + (elapsed_ms <= 0 ? 0 : static_cast<uint64_t>(elapsed_ms * kUsPerMs));
}

void WebClock::hold() {
  anchor_us_ = now_us();
  held_ = true;
}

void WebClock::go_on() {
  anchor_ms_ = browser_ms();
  held_ = false;
}

void WebClock::sleep_until_us(uint64_t deadline_us) {
  uint64_t now = now_us();
  if (now >= deadline_us) return;
  // A timer set from inside another one waits at least 4 ms once they nest deeply,
  // and wakes late by up to a millisecond or so: whatever it misses by, the caller's
  // next deadline accounts for. It never wakes early by more than the rounding.
  double left_ms = static_cast<double>(deadline_us - now) / kUsPerMs;
  if (running_ahead_ || ++sleeps_ % static_cast<uint64_t>(speed_) != 0) {
    anchor_us_ += deadline_us - now;  // the wait goes by at once
    if (!running_ahead_ || browser_ms() < next_turn_ms_) return;
    next_turn_ms_ = browser_ms() + kAheadSliceMs;
    left_ms = 0;
  }
  emscripten_sleep(static_cast<unsigned int>(left_ms + 0.5));
}

void WebClock::delay_us(uint64_t duration_us) {
  uint64_t deadline_us = delays_.deadline_us(now_us(), duration_us);
  sleep_until_us(deadline_us);
  delays_.ended(deadline_us, now_us());
}

}  // namespace host
