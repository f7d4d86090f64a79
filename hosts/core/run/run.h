#pragma once
// One run of the game on a host, from switch-on to however it ended.

#include <optional>

#include "hosts/core/run/session.h"
#include "platform/host.h"

namespace host {

// Installs `pc_host`, runs the game and returns why the run stopped: nothing when the
// game ended by itself (Esc), else the reason it was cut short. The session records
// the frame still open either way. A host whose end_run does not unwind (the page)
// never comes back from here when the run is cut short: it finishes the session
// itself (Session::finish) before it parks.
std::optional<pc::EndReason> run_game(pc::Host& pc_host, Session& session);

// Whether a run that ended that way came to an orderly end, with a last picture that
// --dump and --screenshot keep: the game's own (Esc), the frame budget, the demo's end.
// A break, a signal or the window closing cut it short.
bool ended_in_order(std::optional<pc::EndReason> end);

// What cut a run short, as the message about the captures it lost says it.
const char* cut_short_by(pc::EndReason reason);

// The process's exit status for a run that ended that way. With `capture_lost` (a dump
// or a screenshot was asked for, and the run was cut short) it is never 0: a break
// keeps its own status, a closed window gives 1.
int exit_status_for(std::optional<pc::EndReason> end, bool capture_lost = false);

}  // namespace host
