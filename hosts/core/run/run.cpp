#include "hosts/core/run/run.h"

#include "hosts/core/run/signals.h"
#include "src/MAIN.h"

namespace host {

std::optional<pc::EndReason> run_game(pc::Host& pc_host, Session& session) {
  pc::begin_run(pc_host);
  std::optional<pc::EndReason> end;
  try {
    game::main();
  } catch (const pc::RunEnd& run_end) {
    end = run_end.reason;
  }
  session.finish(end);
  pc::end_of_run();
  return end;
}

bool ended_in_order(std::optional<pc::EndReason> end) {
  return !end.has_value() || !pc::is_break(*end);
}

const char* cut_short_by(pc::EndReason reason) {
  switch (reason) {
    case pc::EndReason::kBreak:
      return "a break (Ctrl+C or SIGINT)";
    case pc::EndReason::kTerminated:
      return "SIGTERM";
    case pc::EndReason::kSignal:
      return signal_name(ending_signal());
    case pc::EndReason::kWindowClosed:
      return "closing the window";
    case pc::EndReason::kDisplayLost:
      return "the display going away";
    case pc::EndReason::kFrameLimit:
    case pc::EndReason::kDemoOver:
      break;
  }
  return "its own end";
}

int exit_status_for(std::optional<pc::EndReason> end, bool capture_lost) {
  // A script that asked for a picture and got none must be able to tell.
  constexpr int kExitCaptureLost = 1;
  if (!end.has_value()) return 0;
  switch (*end) {
    case pc::EndReason::kBreak:
      return 128 + 2;  // as a shell reports SIGINT
    case pc::EndReason::kTerminated:
      return 128 + 15;  // as a shell reports SIGTERM
    case pc::EndReason::kSignal:
      return 128 + ending_signal();
    case pc::EndReason::kWindowClosed:
      return capture_lost ? kExitCaptureLost : 0;
    case pc::EndReason::kDisplayLost:
      return 1;  // as when there was no display to begin with
    case pc::EndReason::kFrameLimit:
    case pc::EndReason::kDemoOver:
      break;
  }
  return 0;
}

}  // namespace host
