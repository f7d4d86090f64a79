// Ports, DOS console input, the mouse driver and the C library's clock and generator.
#include "platform/services.h"

#include "platform/machine.h"
#include "platform/refresh.h"

namespace pc {

void outportb(uint16_t port, uint8_t value) {
  Machine& m = machine();
  if (port == kDacWriteIndexPort) {
    m.dac.write_index(value);
  } else if (port == kDacDataPort) {
    m.dac.write_data(value);
  }
  // Nothing else the game touches listens on the bus.
}

namespace {

// Bit 3 of input status 1. A poll that comes before the signal can have changed since
// the previous poll lets time run on to the next change: the same answer a spinning
// CPU would get, without the spinning.
uint8_t read_input_status(Machine& m) {
  RunContext& r = run();
  uint64_t now = now_us();
  if (r.last_status_read_us.has_value() &&
      *r.last_status_read_us >= RefreshTiming::last_edge_us(now)) {
    r.host->idle_until_us(m, RefreshTiming::next_edge_us(now));
    now = now_us();
  }
  r.last_status_read_us = now;
  return RefreshTiming::in_retrace(now) ? kRetraceBit : 0;
}

}  // namespace

uint8_t inportb(uint16_t port) {
  Machine& m = machine();
  if (port == kInputStatusPort) return read_input_status(m);
  return 0xFF;  // an open bus reads all ones
}

bool dos_key_waiting() {
  Machine& m = machine();
  RunContext& r = run();
  std::optional<EndReason> end = r.host->key_test(m);
  if (end.has_value() && !is_break(*end)) r.host->end_run(*end);
  ++r.frames_begun;
  r.readings = FrameReadings{};
  // DOS checks for a break here: Ctrl+Break flagged by the BIOS, or ^C at the head
  // of the buffer. Either ends the program on the spot.
  if (m.keyboard.next_is(key::kCtrlC)) {
    m.keyboard.clear();
    end = EndReason::kBreak;
  }
  if (end.has_value()) r.host->end_run(*end);
  return m.keyboard.waiting();
}

uint8_t dos_read_key() {
  Machine& m = machine();
  if (!m.keyboard.waiting()) run().host->key_wait(m);
  uint8_t code = m.keyboard.read();
  run().readings.key = code;
  return code;
}

void mouse_read_motion(int16_t* dx, int16_t* dy) {
  Machine& m = machine();
  RunContext& r = run();
  r.host->mouse_query(m);
  m.mouse.read_motion(dx, dy);
  r.readings.dx = *dx;
  r.readings.dy = *dy;
}

uint16_t mouse_read_status(uint16_t* x, uint16_t* y) {
  Machine& m = machine();
  RunContext& r = run();
  r.host->mouse_query(m);
  *x = m.mouse.x();
  *y = m.mouse.y();
  r.readings.buttons = m.mouse.buttons();
  return m.mouse.buttons();
}

void delay(uint32_t ms) { run().host->delay_ms(machine(), ms); }

int32_t calendar_time() {
  Machine& m = machine();
  // time() of a 32-bit C library: the low 32 bits of the seconds, which the sum taken
  // modulo 2^64 gives exactly, even from a start near the end of int64_t.
  return static_cast<int32_t>(static_cast<uint64_t>(m.switch_on_time_s) + now_us() / 1'000'000);
}

void srand(uint16_t seed) { machine().rand_state = seed; }

}  // namespace pc
