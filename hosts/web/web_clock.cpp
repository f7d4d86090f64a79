#include "hosts/web/web_clock.h"

#include <emscripten.h>

namespace host {

namespace {

constexpr double kUsPerMs = 1000.0;

}  // namespace

WebClock::WebClock() : origin_ms_(emscripten_get_now()) {}

uint64_t WebClock::now_us() const {
  double elapsed_ms = emscripten_get_now() - origin_ms_;
  return elapsed_ms <= 0 ? 0 : static_cast<uint64_t>(elapsed_ms * kUsPerMs);
}

void WebClock::sleep_until_us(uint64_t deadline_us) {
  uint64_t now = now_us();
  if (now >= deadline_us) return;
  // A timer set from inside another one waits at least 4 ms once they nest deeply,
  // and wakes late by up to a millisecond or so: whatever it misses by, the caller's
  // next deadline accounts for. It never wakes early by more than the rounding.
  double left_ms = static_cast<double>(deadline_us - now) / kUsPerMs;
  emscripten_sleep(static_cast<unsigned int>(left_ms + 0.5));
}

void WebClock::delay_us(uint64_t duration_us) {
  uint64_t deadline_us = delays_.deadline_us(now_us(), duration_us);
  sleep_until_us(deadline_us);
  delays_.ended(deadline_us, now_us());
}

}  // namespace host
