#pragma once
// The host puts the virtual PC somewhere: a window, a web page, or nowhere at all.
// The machine hands it control at the few moments where the game gives the PC a
// chance to look at the outside world; the host answers by feeding the machine
// (keys, mouse counts) or by letting time pass.

#include <cstdint>
#include <optional>

namespace pc {

class Machine;

// Why a run stopped before the game's own end.
enum class EndReason {
  kFrameLimit,    // the host's frame budget is spent
  kDemoOver,      // the demo being played has no more frames
  kBreak,         // Ctrl+C / Ctrl+Break at the console, or SIGINT
  kTerminated,    // SIGTERM
  kSignal,        // another signal that ends a process (SIGHUP, SIGPIPE, ...)
  kWindowClosed,  // the desktop asked the window to close
  kDisplayLost,   // the display went away under the window (its X server or compositor closed)
};

// A break is what DOS acted on at the key test: the frame has begun when the program
// ends. A budget (frames, a demo) runs out before the next frame begins.
constexpr bool is_break(EndReason reason) {
  return reason != EndReason::kFrameLimit && reason != EndReason::kDemoOver;
}

// What a native host unwinds the game with when a run is cut short; its entry
// catches it (see Host::end_run).
struct RunEnd {
  EndReason reason;
};

class Host {
 public:
  virtual ~Host() = default;

  // DOS is testing for a waiting key (int 21h, 0Bh): the game does this once at the
  // top of every frame, so it is the frame boundary. The host brings the key queue up
  // to date and says whether the run goes on; an end is carried out by end_run.
  virtual std::optional<EndReason> key_test(Machine& machine) = 0;

  // DOS was asked to read a key (int 21h, 07h) and none is queued: block until one is.
  // Returning with the queue still empty makes the read give 0.
  virtual void key_wait(Machine& machine) { (void)machine; }

  // The mouse driver is about to answer a query (int 33h, 03h or 0Bh): bring its
  // counters and buttons up to date.
  virtual void mouse_query(Machine& machine) { (void)machine; }

  // The platform clock, in microseconds since the machine was switched on.
  virtual uint64_t now_us() = 0;

  // The C library's delay(): return once `ms` milliseconds of platform time have passed.
  virtual void delay_ms(Machine& machine, uint32_t ms) = 0;

  // Nothing the machine can show changes before `until_us` (a status-port poll that
  // could see nothing new): let platform time pass up to then, without spinning.
  virtual void idle_until_us(Machine& machine, uint64_t until_us) = 0;

  // The BIOS switched video modes.
  virtual void mode_changed(Machine& machine) { (void)machine; }

  // The run is over at this key test: never returns to the game. A native host
  // unwinds to its entry (the default); the page, which cannot unwind, parks.
  [[noreturn]] virtual void end_run(EndReason reason) { throw RunEnd{reason}; }
};

}  // namespace pc
