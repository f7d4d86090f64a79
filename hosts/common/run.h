#pragma once
// One run of the game on a host, from switch-on to however it ended.

#include <optional>

#include "hosts/common/session.h"
#include "platform/host.h"

namespace host {

// Installs `pc_host` in the machine, runs the game and returns why the run stopped:
// nothing when the game ended by itself (Esc), else the reason it was cut short.
std::optional<pc::EndReason> run_game(pc::Host& pc_host, Session& session);

// The process's exit status for a run that ended that way.
int exit_status_for(std::optional<pc::EndReason> end);

}  // namespace host
