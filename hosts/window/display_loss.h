#pragma once
// When the display goes away under the window (its X server died, or a window killer
// closed the connection), Xlib calls its I/O error handler in the middle of whatever
// call found out, and ends the process as soon as that handler returns. Under Wayland
// SDL hears of it in its own event pump and says only SDL_QUIT, as for a player's quit:
// the connection's error tells the two apart. And an ending signal may come while the
// display server does not answer at all (stopped), the main thread waiting inside a
// call of the display's library (signal_watch.h).
//
// Each of those ends the run from where it is heard, the orderly way, without going
// back into the display's library: the window host's DisplayLoss says what happened,
// has the run's files finished, and ends the process with the status that gives.

#include <SDL.h>

#include <functional>
#include <string>

#include "platform/host.h"

namespace host {

// Says `what_happened`, finishes the session and the run's outputs with `reason`, and
// returns the exit status; called once, from whichever thread found the end.
using EndRunInside = std::function<int(pc::EndReason reason, const std::string& what_happened)>;

class DisplayLoss {
 public:
  DisplayLoss();  // the process's one while it lives: Xlib's handlers find it
  ~DisplayLoss();
  DisplayLoss(const DisplayLoss&) = delete;
  DisplayLoss& operator=(const DisplayLoss&) = delete;

  // From now on an end heard inside the display's library calls `end_run`.
  void set_end_run(EndRunInside end_run) { end_run_ = std::move(end_run); }
  bool can_end_run() const { return static_cast<bool>(end_run_); }

  // Ends the run with `reason`, saying `what_happened`, and the process with the status
  // end_run gives (1 without one): std::_Exit, so that nothing (no window, no library's
  // atexit) goes back to a dead connection.
  [[noreturn]] void end_run(pc::EndReason reason, const std::string& what_happened);
  // The display went away: `server` is what served it ("X server", "Wayland compositor").
  [[noreturn]] void end_run_as_lost(const char* server);

  // At SDL_QUIT: when it was the Wayland compositor going away, ends the run as lost
  // and does not return.
  void end_run_if_compositor_is_lost(SDL_Window* window);

  // The live one, or null.
  static DisplayLoss* current() { return current_; }

 private:
  EndRunInside end_run_;
  static inline DisplayLoss* current_ = nullptr;
};

// For main(): the window host's DisplayLoss ends the run with `end_run` (nothing
// without a window host).
void end_run_when_display_is_lost(EndRunInside end_run);

}  // namespace host
