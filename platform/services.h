#pragma once
// The PC's services as the game reaches them: BIOS and DOS interrupts, the mouse
// driver, I/O ports, the VGA window and the few C library calls it makes. Each
// function stands for one call of the original machine and keeps its contract.

#include <cstdint>
#include <cstdio>

#include "platform/machine.h"

namespace pc {

// int 10h, function 00h: set video mode. AH is the function, AL the mode.
void bios_set_video_mode(uint16_t ax);

// The 64 KiB VGA window at segment A000h.
inline uint8_t* vga_segment() { return machine().vga_memory.data(); }

// OUT and IN on the ISA bus: the DAC's 3C8h/3C9h and the input status 3DAh.
void outportb(uint16_t port, uint8_t value);
uint8_t inportb(uint16_t port);

// int 21h, function 0Bh: is a key waiting? Also where DOS acts on a break.
bool dos_key_waiting();
// int 21h, function 07h: read one key code without echo.
uint8_t dos_read_key();
// Console output, unbuffered: shows at once, line end or not.
void dos_write(const char* text);

// int 33h, function 0Bh: motion counts since the previous call.
void mouse_read_motion(int16_t* dx, int16_t* dy);
// int 33h, function 03h: button state, and the pointer position through x and y.
uint16_t mouse_read_status(uint16_t* x, uint16_t* y);

// The C library: delay(), time(NULL), rand() and srand(), fopen().
void delay(uint32_t ms);
int32_t calendar_time();
// The compiler's library generator: a 32-bit linear congruential state, of which
// rand() hands out bits 16..30. Inline: the stars' jitter asks for a thousand a frame.
inline int rand_step(uint32_t& state) {
  state = state * 22695477u + 1u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}
inline int rand() { return rand_step(machine().rand_state); }
// The same generator held in a local by a loop that draws many numbers: its state stays
// in a register (kept in the machine, every byte the loop writes to the screen would,
// for all the compiler knows, overwrite it) and goes back to the machine at the end of
// the scope. Nothing else may call rand() meanwhile.
class HeldRand {
 public:
  HeldRand() : state_(machine().rand_state) {}
  ~HeldRand() { machine().rand_state = state_; }
  HeldRand(const HeldRand&) = delete;
  HeldRand& operator=(const HeldRand&) = delete;
  int rand() { return rand_step(state_); }

 private:
  uint32_t state_;
};
void srand(uint16_t seed);
// Opens a file named in DOS form ("DIR\FILE.EXT") relative to the working directory.
// On failure errno is ENOENT when no place has the file, else why the one that has it
// would not open (EMFILE, EACCES...), as DOS told "file not found" from "too many open
// files" and "access denied".
FILE* open_file(const char* dos_name, const char* mode);

}  // namespace pc
