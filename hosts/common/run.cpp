/*
 * Runs the game once on the shared machine and maps the way it stopped to a process exit status.
 */
#include "hosts/common/run.h"

#include "src/MAIN.h"

namespace host {

std::optional<pc::EndReason> run_game(pc::Host& pc_host, Session& session) {
  pc::Machine& machine = pc::machine();
  machine.host = &pc_host;
  std::optional<pc::EndReason> end;
  try {
    game::main();
  } catch (const pc::RunEnd& run_end) {
    end = run_end.reason;
  }
  // Reached whether game::main returned or threw a pc::RunEnd, so the recording is closed either
  // way; an exception of another type skips it.
  session.finish(machine, end);
  return end;
}

int exit_status_for(std::optional<pc::EndReason> end) {
  if (!end.has_value()) return 0;
  switch (*end) {
    case pc::EndReason::kBreak:
      return 128 + 2;  // as a shell reports SIGINT
    case pc::EndReason::kTerminated:
      return 128 + 15;  // as a shell reports SIGTERM
    case pc::EndReason::kFrameLimit:
    case pc::EndReason::kDemoOver:
    case pc::EndReason::kWindowClosed:
      break;
  }
  return 0;
}

}  // namespace host
