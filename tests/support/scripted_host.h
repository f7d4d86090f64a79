#pragma once
// A host for tests: a virtual clock, input scripted frame by frame, and a log of
// every moment the machine handed it control.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace test {

struct ScriptFrame {
  std::vector<pc::KeyStroke> keys;  // queued at this frame's key test, in order
  int16_t dx = 0;
  int16_t dy = 0;
  uint16_t buttons = 0;
};

ScriptFrame key_frame(uint8_t code);  // one ordinary key, no mouse

enum class Call { kKeyTest, kKeyWait, kMouseQuery, kDelay, kIdle, kModeChange };

struct LoggedCall {
  Call call;
  uint64_t value;  // delay: ms; idle: until_us; mode change: the new mode; else frame
};

class ScriptedHost : public pc::Host {
 public:
  std::vector<ScriptFrame> script;
  // The run ends at the key test of frame N + 1; without a limit, after the script.
  std::optional<uint64_t> frame_limit;
  // Called at every key test, before the frame's input is fed: frame = frames run.
  std::function<void(pc::Machine&, uint64_t frame)> on_frame;
  // An end the host saw (a window closed, Ctrl+Break): acted on at the next key test.
  std::optional<pc::EndReason> requested_end;
  std::vector<LoggedCall> log;
  uint64_t clock_us = 0;
  int64_t switch_on_time_s = 0;  // what the calendar clock reads at clock 0

  std::optional<pc::EndReason> key_test(pc::Machine& machine) override;
  void key_wait(pc::Machine& machine) override;
  void mouse_query(pc::Machine& machine) override;
  uint64_t now_us() override { return clock_us; }
  void delay_ms(pc::Machine& machine, uint32_t ms) override;
  void idle_until_us(pc::Machine& machine, uint64_t until_us) override;
  void mode_changed(pc::Machine& machine) override;

  // Calls of one kind, in order.
  std::vector<LoggedCall> calls(Call call) const;
};

// Power-cycles the machine, installs `host` and runs the game until it ends.
// Returns nothing when the game ended by itself (Esc), else why it was cut short.
std::optional<pc::EndReason> run_game(ScriptedHost& host);

// Power-cycles the machine with `host` installed, in mode 13h, without running the game.
void power_on_13h(ScriptedHost& host);

}  // namespace test
