// The game run on the scripted host: apart from the host itself, so that the
// platform's tests need no game.
#include "src/MAIN.h"
#include "tests/support/scripted_host.h"

namespace test {

std::optional<pc::EndReason> run_game(ScriptedHost& host) {
  pc::reset_machine();
  pc::Machine& machine = pc::machine();
  pc::begin_run(host);
  machine.switch_on_time_s = host.switch_on_time_s;
  std::optional<pc::EndReason> end;
  try {
    game::main();
  } catch (const pc::RunEnd& run_end) {
    end = run_end.reason;
  }
  pc::end_of_run();
  return end;
}

}  // namespace test
