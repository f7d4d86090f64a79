#include "platform/keyboard.h"

namespace pc {

bool Keyboard::push(KeyStroke stroke) {
  if (count_ == kCapacity) return false;
  ring_[(head_ + count_) % kCapacity] = stroke;
  ++count_;
  return true;
}

bool Keyboard::next_is(uint8_t code) const {
  if (pending_scan_ != 0) return pending_scan_ == code;
  return count_ > 0 && ring_[head_].character == code;
}

uint8_t Keyboard::read() {
  if (pending_scan_ != 0) {
    uint8_t scan = pending_scan_;
    pending_scan_ = 0;
    return scan;
  }
  if (count_ == 0) return 0;
  KeyStroke stroke = ring_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  if (stroke.character == 0) {
    // A scan code of 0 would read as "nothing pending"; no real key has one.
    pending_scan_ = stroke.scan;
  }
  return stroke.character;
}

void Keyboard::clear() {
  head_ = 0;
  count_ = 0;
  pending_scan_ = 0;
}

}  // namespace pc
