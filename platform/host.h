#pragma once
// The host puts the virtual PC somewhere: a window, a web page, or nowhere at all.
// The machine hands it control at the few moments where the game gives the PC a
// chance to look at the outside world; the host answers by feeding the machine
// (keys, mouse counts) or by letting time pass.

#include <cstdint>

namespace pc {

class Machine;

// Why a run stopped before the game's own end. Thrown out of the machine at the
// key test (the one place DOS checked for a break) and caught by the host's entry.
enum class EndReason {
  kFrameLimit,    // the host's frame budget is spent
  kDemoOver,      // the demo being played has no more frames
  kBreak,         // Ctrl+C / Ctrl+Break at the console, or SIGINT
  kTerminated,    // SIGTERM
  kWindowClosed,  // the desktop asked the window to close
};

struct RunEnd {
  EndReason reason;
};

class Host {
 public:
  virtual ~Host() = default;

  // DOS is testing for a waiting key (int 21h, 0Bh): the game does this once at the
  // top of every frame. The host brings the key queue up to date; it may end the run
  // by throwing RunEnd.
  virtual void key_test(Machine& machine) = 0;

  // DOS was asked to read a key (int 21h, 07h) and none is queued: block until one is.
  // Returning with the queue still empty makes the read give 0.
  virtual void key_wait(Machine& machine) { (void)machine; }

  // The mouse driver is about to answer a query (int 33h, 03h or 0Bh): bring its
  // counters and buttons up to date.
  virtual void mouse_query(Machine& machine) = 0;

  // The platform clock, in microseconds since the machine was switched on.
  virtual uint64_t now_us() = 0;

  // The C library's delay(): return once `ms` milliseconds of platform time have passed.
  virtual void delay_ms(Machine& machine, uint32_t ms) = 0;

  // Nothing the machine can show changes before `until_us` (a status-port poll that
  // could see nothing new): let platform time pass up to then, without spinning.
  virtual void idle_until_us(Machine& machine, uint64_t until_us) = 0;

  // The BIOS switched video modes.
  virtual void mode_changed(Machine& machine) { (void)machine; }
};

}  // namespace pc
