#pragma once
// Whether the page's mouse is the PC's: captured while the browser keeps the pointer
// locked to the canvas. A click asks for the lock, and that click is not the game's:
// its button counts only after it has gone up once. Tracks the buttons as the
// browser reports them. Pure state; the host asks the browser for the lock.

#include <cstdint>

namespace host {

class PointerCapture {
 public:
  // `dom_button` is MouseEvent.button: 0 left, 1 middle, 2 right. Returns true when
  // the press should ask for the lock.
  bool button_down(int dom_button);
  void button_up(int dom_button);
  // The browser granted the lock, or took it away (Esc, another window, a tab switch).
  void lock_changed(bool locked);

  bool captured() const { return locked_; }
  // The driver's button bits (0 left, 1 right, 2 middle); none while not captured.
  uint16_t buttons() const { return locked_ ? buttons_ : 0; }

 private:
  bool locked_ = false;
  uint16_t buttons_ = 0;
  uint16_t swallowed_ = 0;  // buttons whose press asked for the lock, until released
};

}  // namespace host
