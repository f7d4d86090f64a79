#pragma once
// The desktop's keyboard as the PC's console: SDL key and text events, named in the
// console's terms (hosts/core/input/console_keys.h), become the character and scan
// codes DOS would have read; the few chords the window keeps for itself (Alt+Enter,
// Ctrl+F10, F12) become commands, and the steering keys (the arrows and Space,
// hosts/core/input/key_steering.h) go to the steering, never to the console. Pure: no
// SDL call is made, so it runs without a display.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "hosts/core/input/console_keys.h"
#include "hosts/core/input/key_steering.h"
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
  // A steering key went down (held: true) or up.
  struct Steering {
    SteeringKey key;
    bool held;
  };
  std::optional<Steering> steering;
  // A key went down afresh (no repeat) that is none of the window's chords, in the
  // console's terms: what a replay's keys are read from (replay_control.h).
  std::optional<KeyDown> pressed;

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
  static KeyResult translate_key_up(const SDL_KeyboardEvent& key);
  KeyResult translate_text(const SDL_TextInputEvent& text);

  // The key just pressed was taken as a chord (Ctrl+letter, a host key): the text
  // event the desktop may send for it is not a character for the console.
  bool drop_text_ = false;
};

}  // namespace host
