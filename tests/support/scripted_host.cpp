#include "tests/support/scripted_host.h"

#include <stdexcept>
#include <string>

#include "platform/services.h"

namespace test {

ScriptFrame key_frame(uint8_t code) {
  ScriptFrame frame;
  frame.keys.push_back(pc::KeyStroke{code, 0});
  return frame;
}

std::optional<pc::EndReason> ScriptedHost::key_test(pc::Machine& machine) {
  uint64_t frame = pc::run().frames_begun;
  log.push_back({Call::kKeyTest, frame});
  if (on_frame) on_frame(machine, frame);
  if (requested_end.has_value()) {
    std::optional<pc::EndReason> end = requested_end;
    requested_end.reset();
    return end;
  }
  uint64_t limit = frame_limit.value_or(script.size());
  if (frame >= limit) return pc::EndReason::kFrameLimit;
  if (frame < script.size()) {
    const ScriptFrame& input = script[frame];
    for (const pc::KeyStroke& stroke : input.keys) machine.keyboard.push(stroke);
    machine.mouse.set_motion(input.dx, input.dy);
    machine.mouse.set_buttons(input.buttons);
  }
  return std::nullopt;
}

void ScriptedHost::key_wait(pc::Machine& /*machine*/) {
  log.push_back({Call::kKeyWait, pc::run().frames_begun});
}

void ScriptedHost::mouse_query(pc::Machine& /*machine*/) {
  log.push_back({Call::kMouseQuery, pc::run().frames_begun});
}

void ScriptedHost::delay_ms(pc::Machine& machine, uint32_t ms) {
  (void)machine;
  log.push_back({Call::kDelay, ms});
  clock_us += static_cast<uint64_t>(ms) * 1000;
}

void ScriptedHost::idle_until_us(pc::Machine& machine, uint64_t until_us) {
  (void)machine;
  // The machine idles only until something can have changed. An idle until a time
  // already come would be asked for again and again, the log growing all the while:
  // the test fails here and now instead, not when the memory or its time runs out.
  if (until_us <= clock_us) {
    throw std::logic_error("an idle until " + std::to_string(until_us) + " us at " +
                           std::to_string(clock_us) + " us: a wait that never ends");
  }
  log.push_back({Call::kIdle, until_us});
  clock_us = until_us;
}

void ScriptedHost::mode_changed(pc::Machine& machine) {
  log.push_back({Call::kModeChange, machine.video_mode});
}

std::vector<LoggedCall> ScriptedHost::calls(Call call) const {
  std::vector<LoggedCall> found;
  for (const LoggedCall& logged : log) {
    if (logged.call == call) found.push_back(logged);
  }
  return found;
}

void power_on_13h(ScriptedHost& host) {
  pc::reset_machine();
  pc::begin_run(host);
  // A machine switched on for a unit test never ends a run by itself.
  if (!host.frame_limit.has_value()) host.frame_limit = UINT64_MAX;
  pc::bios_set_video_mode(0x13);
  host.log.clear();
}

}  // namespace test
