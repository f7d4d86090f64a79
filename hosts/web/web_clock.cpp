#include "hosts/web/web_clock.h"

#include <emscripten.h>

namespace host {

namespace {

// Browsers make a timer that was set from inside another timer wait at least 4 ms,
// and wake timers up to about a millisecond late.
constexpr double kShortestTimerMs = 4.0;
constexpr double kTimerLatenessMs = 1.0;

// One turn of the event loop: a message posted to ourselves, which no timer rule delays.
EM_ASYNC_JS(void, yield_to_browser, (), {
  await new Promise(function(resolve) {
    var channel = Module['brombelYieldChannel'];
    if (!channel) {
      channel = Module['brombelYieldChannel'] = new MessageChannel();
      channel.port1.onmessage = function() {
        var waiting = channel.waiting;
        channel.waiting = null;
        if (waiting) waiting();
      };
    }
    channel.waiting = resolve;
    channel.port2.postMessage(0);
  });
});

}  // namespace

WebClock::WebClock() : origin_ms_(emscripten_get_now()) {}

uint64_t WebClock::now_us() const {
  double elapsed_ms = emscripten_get_now() - origin_ms_;
  return elapsed_ms <= 0 ? 0 : static_cast<uint64_t>(elapsed_ms * 1000.0);
}

void WebClock::sleep_until_us(uint64_t deadline_us) const {
  for (;;) {
    uint64_t now = now_us();
    if (now >= deadline_us) return;
    double left_ms = static_cast<double>(deadline_us - now) / 1000.0;
    if (left_ms >= kShortestTimerMs + kTimerLatenessMs) {
      emscripten_sleep(static_cast<unsigned int>(left_ms - kTimerLatenessMs));
    } else {
      yield_to_browser();
    }
  }
}

}  // namespace host
