#pragma once
// What the web host tells the page it runs in. The page's own script turns these into
// what a player sees: hints, messages, the text console in place of the canvas.

#include <cstdint>

namespace host::page {

// Where the run stands, as the page's body shows it in data-state:
//   "ready"        the picture is up, the mouse not yet captured
//   "captured"     the pointer is locked to the canvas
//   "released"     the browser took the lock away; a click captures again
//   "lock-refused" the browser would not lock the pointer
//   "over"         the game ended by itself (Esc), the credits are on the console
//   "stopped"      the frame budget or the demo being played ran out
//   "break"        Ctrl+C or Ctrl+Break ended the game, as under DOS
//   "refused"      the page's arguments were bad; nothing ran
void set_state(const char* state);

// The BIOS switched modes: the canvas shows mode 13h, the text console mode 3.
void show_video_mode(uint8_t mode);

// Lets go of the pointer lock, if the page has it.
void release_pointer();

// Returns the page to the browser for good: the run is over, the machine stays as it
// is for anyone who wants to look at it.
void wait_forever();

}  // namespace host::page
