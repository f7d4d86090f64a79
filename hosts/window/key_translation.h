#pragma once
// The desktop's keyboard as the PC's console: SDL key and text events, named in the
// console's terms (hosts/core/input/console_keys.h), become the character and scan
// codes DOS would have read; the few chords the window keeps for itself (Alt+Enter,
// Ctrl+F10, F12) become commands. Pure: no SDL call is made, so it runs without a
// display.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <span>

#include "platform/keyboard.h"

namespace host {

enum class HostCommand : uint8_t {
  kNone,
  kToggleFullscreen,  // Alt+Enter
  kReleaseMouse,      // Ctrl+F10
  kScreenshot,        // F12
  kBreak,             // Ctrl+Break
};

struct KeyResult {
  // A text event carries at most this many bytes, so at most this many characters.
  static constexpr int kMaxStrokes = SDL_TEXTINPUTEVENT_TEXT_SIZE;

  std::array<pc::KeyStroke, kMaxStrokes> stroke_buffer{};
  int stroke_count = 0;
  HostCommand command = HostCommand::kNone;

  std::span<const pc::KeyStroke> strokes() const {
    return std::span(stroke_buffer).first(static_cast<size_t>(stroke_count));
  }
};

class KeyTranslator {
 public:
  // What one event means for the console; events that mean nothing give an empty result.
  KeyResult translate(const SDL_Event& event);
  // The window lost the keyboard: a chord in progress is forgotten.
  void reset() { drop_text_ = false; }

 private:
  KeyResult translate_key_down(const SDL_KeyboardEvent& key);
  KeyResult translate_text(const SDL_TextInputEvent& text);

  // The key just pressed was taken as a chord (Ctrl+letter, a host key): the text
  // event the desktop may send for it is not a character for the console.
  bool drop_text_ = false;
};

}  // namespace host
