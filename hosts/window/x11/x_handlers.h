#pragma once
// Xlib's two process-wide handlers, the error handler and the I/O error handler, taken
// here and nowhere else, by one object, and given back when it goes.
//
// Xlib's own handlers end the process: the I/O one when the display goes away, the
// other at any error of the server's. While an XHandlers lives, a lost display ends the
// run the orderly way (DisplayLoss), an error on the game's own connection about its
// window is the window gone (x_errors.h), an error while a trap is set is a "no" to
// whoever set it, and any other error goes to the handler that was there before.

namespace host {

class DisplayLoss;

class XHandlers {
 public:
  // `loss` ends the run when the display is lost; null where nothing is to be ended
  // (a benchmark's presenter: the process ends as Xlib would end it).
  explicit XHandlers(DisplayLoss* loss);
  ~XHandlers();
  XHandlers(const XHandlers&) = delete;
  XHandlers& operator=(const XHandlers&) = delete;
};

}  // namespace host
