#pragma once
// When the display goes away under the window (its X server died, or a window killer
// closed the connection), Xlib calls its I/O error handler in the middle of whatever
// call found out, and ends the process as soon as that handler returns. The run is
// ended from there, the orderly way, without going back into the display's library.

#include <functional>

namespace host {

// From now on a lost display calls `end_run`, which finishes the run's files and says
// what happened, and then ends the process with the status it returns.
void end_run_when_display_is_lost(std::function<int()> end_run);

}  // namespace host
