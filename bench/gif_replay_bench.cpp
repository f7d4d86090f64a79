// What Save GIF costs on the page for an hour's game: the page's replay (gif_replay.h)
// of a synthetic hour of busy play (360,000 frames of steering, shots and the stars'
// jitter), with the browser given its turns as on the page. The hour is played first,
// keeping its keyframes as the page's run does (untimed), then replayed from the newest
// keyframe before its last 30 s, and then, for comparison, from switch-on. Built by
// the page's build for Node.js (the same engine and code as in Chromium) and run there:
//   cmake --build --preset web --target brombel_gif_bench
//   node build/web/hosts/web/brombel_gif_bench.js
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "hosts/core/demo/demo_format.h"
#include "hosts/core/run/keyframes.h"
#include "hosts/core/run/run.h"
#include "hosts/core/run/session.h"
#include "hosts/core/run/virtual_clock.h"
#include "hosts/web/gif_replay.h"
#include "platform/machine.h"

namespace {

constexpr size_t kHourFrames = 360000;  // the game's 10 ms a frame

uint64_t g_turns = 0;

EM_ASYNC_JS(void, take_node_turn, (), {
  await new Promise(function(go) {
    var channel = new MessageChannel();
    channel.port1.onmessage = function() {
      channel.port1.close();
      go();
    };
    channel.port2.postMessage(0);
  });
});

size_t g_gif_bytes = 0;
void bench_take(const char*, size_t size) { g_gif_bytes += size; }

void bench_turn(double) {
  ++g_turns;
  take_node_turn();
}

// The hour as the page's run plays it, on a virtual clock: the session keeps the
// keyframes.
class HourHost final : public host::VirtualClockHost {
 public:
  explicit HourHost(host::Session& session) : session_(session) {}
  std::optional<pc::EndReason> key_test(pc::Machine& machine) override {
    return session_.begin_frame(machine, std::nullopt).end;
  }

 private:
  host::Session& session_;
};

void time_replay(const std::string& hour, const host::Keyframes* keyframes, const char* from) {
  host::DemoStream recording(hour, "hour.demo");
  std::string error;
  if (!recording.check(&error)) std::printf("%s\n", error.c_str());
  g_turns = 0;
  g_gif_bytes = 0;
  const double start_ms = emscripten_get_now();
  host::replay_to_gif(recording, keyframes,
                      host::ReplayPacing{bench_turn, emscripten_get_now, bench_take});
  const double took_ms = emscripten_get_now() - start_ms;
  std::printf("an hour's replay to a GIF of its last %llu s, %s: %.0f ms, %zu bytes, %llu turns\n",
              static_cast<unsigned long long>(host::kGifSeconds), from, took_ms, g_gif_bytes,
              static_cast<unsigned long long>(g_turns));
}

}  // namespace

int main() {
  host::DemoTape tape(1734856800);
  for (size_t i = 0; i < kHourFrames; ++i) {
    pc::FrameReadings frame;
    frame.dx = static_cast<int16_t>((i / 50) % 2 == 0 ? 25 : -25);
    frame.dy = static_cast<int16_t>((i / 80) % 2 == 0 ? 10 : -10);
    frame.buttons = (i % 40) < 3 ? 1 : 0;
    if (i % 3000 == 1500) frame.key = 'd';
    if (i + 1 == kHourFrames) frame.key = 27;  // Esc
    tape.write(frame);
  }
  const std::string& hour = tape.text();

  host::Keyframes keyframes;
  {
    host::DemoStream played(hour, "hour.demo");
    std::string error;
    played.check(&error);
    pc::reset_machine();
    pc::machine().switch_on_time_s = played.time_s();
    host::Session session(std::nullopt, &played, nullptr);
    session.keep_keyframes(&keyframes);
    HourHost hour_host(session);
    pc::run().text_out = nullptr;
    host::run_game(hour_host, session);
  }
  time_replay(hour, &keyframes, "from its newest keyframe before them");
  time_replay(hour, nullptr, "from switch-on");
  return 0;
}
