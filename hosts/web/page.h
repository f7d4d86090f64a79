#pragma once
// What the web host tells the page it runs in, and what it waits for from it. The
// page's own script (web/page_*.js) turns these into what a player sees: hints,
// messages, the text console in place of the canvas, the "Play again" button.

#include <cstddef>
#include <cstdint>
#include <string>

namespace host::page {

// Where the run stands, as the page's body shows it in data-state:
//   "ready"        the picture is up, the mouse not yet captured
//   "captured"     the mouse is the PC's: the pointer is locked to the canvas, or,
//                  where the browser refuses the lock, it is over the canvas
//   "released"     the browser took the lock away (its own Esc, another window); a
//                  click captures again, and the next Esc ends the game
//   "lock-refused" the browser would not lock the pointer: the mouse steers while it
//                  is over the picture, and a click asks for the lock again
//   "over"         the game ended by itself (Esc), the credits are on the console
//   "stopped"      the frame budget or the demo being played ran out
//   "break"        Ctrl+C or Ctrl+Break ended the game, as under DOS
//   "refused"      the page's address was bad; nothing ran
void set_state(const char* state);

// What the page's hint says for each input the player may use (the controls table's,
// hosts/core/config/controls.h): the page shows one of the first two, the third beside
// it while a gamepad is there.
void show_hints(const std::string& mouse, const std::string& touch, const std::string& gamepad);

// A line under the picture that stays while the game plays on: a limit reached.
void show_warning(const char* text);

// The BIOS switched modes: the canvas shows mode 13h, the text console mode 3.
void show_video_mode(uint8_t mode);

// Whether the browser can lock the pointer to the canvas at all.
bool has_pointer_lock();

// Lets go of the pointer lock, if the page has it.
void release_pointer();

// Gives the page back to the browser until wake() is called: for a key, say.
void wait_for_wake();
void wake();

// What the player asks for once the game is over.
enum class AfterGame { kPlayAgain, kSaveGif };

// Gives the page back to the browser until the player asks for another game, or for a
// GIF of this one ("Save GIF", shown when the run kept its recording).
AfterGame wait_after_game();

// Shows how far the GIF has come on the page's progress bar, and gives the page back
// to the browser for a turn (its events, a picture drawn): the replay that makes it
// (gif_replay.h) is too long to do in one go.
void take_gif_turn(double done);

// The GIF's next bytes: the page keeps a copy.
void take_gif_bytes(const char* bytes, size_t size);

// The GIF is whole: the browser downloads what the page kept of it as
// brombel-YYYYMMDD-HHMMSS.gif, named for the game's switch-on time in UTC as its saved
// replay is, and the progress bar goes away.
void hand_over_gif(int64_t switch_on_time_s);

// Returns the page to the browser for good: the run is over, the machine stays as it
// is for anyone who wants to look at it.
[[noreturn]] void wait_forever();

}  // namespace host::page
