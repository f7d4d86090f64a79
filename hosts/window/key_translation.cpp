#include "hosts/window/key_translation.h"

#include <optional>

#include "hosts/core/input/console_keys.h"

namespace host {

namespace {

// The keys SDL names that the console knows by name.
std::optional<NamedKey> named_key(SDL_Keycode sym) {
  if (sym >= SDLK_F1 && sym <= SDLK_F12) {
    return static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + (sym - SDLK_F1));
  }
  switch (sym) {
    case SDLK_ESCAPE:
      return NamedKey::kEscape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return NamedKey::kEnter;
    case SDLK_BACKSPACE:
      return NamedKey::kBackspace;
    case SDLK_TAB:
      return NamedKey::kTab;
    case SDLK_HOME:
      return NamedKey::kHome;
    case SDLK_UP:
      return NamedKey::kUp;
    case SDLK_PAGEUP:
      return NamedKey::kPageUp;
    case SDLK_LEFT:
      return NamedKey::kLeft;
    case SDLK_RIGHT:
      return NamedKey::kRight;
    case SDLK_END:
      return NamedKey::kEnd;
    case SDLK_DOWN:
      return NamedKey::kDown;
    case SDLK_PAGEDOWN:
      return NamedKey::kPageDown;
    case SDLK_INSERT:
      return NamedKey::kInsert;
    case SDLK_DELETE:
      return NamedKey::kDelete;
    case SDLK_PAUSE:
      return NamedKey::kPause;
    case SDLK_CANCEL:
      return NamedKey::kCancel;
    default:
      return std::nullopt;
  }
}

KeyDown console_terms(const SDL_KeyboardEvent& key) {
  const SDL_Keysym& keysym = key.keysym;
  KeyDown down;
  down.named = named_key(keysym.sym);
  // A key that types a character has that character, lower case, as its keycode;
  // the others have their scancode with SDLK_SCANCODE_MASK.
  if (keysym.sym >= 0 && keysym.sym < SDLK_SCANCODE_MASK) {
    down.character = static_cast<char32_t>(keysym.sym);
  }
  if (keysym.scancode >= SDL_SCANCODE_A && keysym.scancode <= SDL_SCANCODE_Z) {
    down.us_letter = static_cast<uint8_t>(keysym.scancode - SDL_SCANCODE_A);
  }
  down.ctrl = (keysym.mod & KMOD_CTRL) != 0;
  down.alt = (keysym.mod & (KMOD_ALT | KMOD_MODE)) != 0;  // KMOD_MODE is AltGr
  return down;
}

void add_stroke(KeyResult& result, pc::KeyStroke stroke) {
  if (result.stroke_count < KeyResult::kMaxStrokes) {
    result.stroke_buffer[result.stroke_count++] = stroke;
  }
}

KeyResult command(HostCommand what, bool repeat) {
  KeyResult result;
  if (!repeat) result.command = what;  // holding the chord does it once
  return result;
}

}  // namespace

KeyResult KeyTranslator::translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
      return translate_key_down(event.key);
    case SDL_KEYUP:
      return translate_key_up(event.key);
    case SDL_TEXTINPUT:
      return translate_text(event.text);
    default:
      return KeyResult{};
  }
}

KeyResult KeyTranslator::translate_key_down(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const uint16_t mod = key.keysym.mod;
  const bool repeat = key.repeat != 0;

  drop_text_ = true;  // until this key turns out to be an ordinary one
  // The window's own chords, before the console sees them.
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT) != 0) {
    return command(HostCommand::kToggleFullscreen, repeat);
  }
  if (sym == SDLK_F10 && (mod & KMOD_CTRL) != 0) return command(HostCommand::kReleaseMouse, repeat);
  if (sym == SDLK_F12) return command(HostCommand::kScreenshot, repeat);

  const KeyDown down = console_terms(key);
  KeyResult result;
  if (!repeat) result.pressed = down;
  if (std::optional<SteeringKey> steering = steering_key(down)) {
    result.steering = KeyResult::Steering{*steering, true};
    return result;  // its text too is no character for the console
  }
  const ConsoleKey console = console_key(down);
  if (console.is_break) return command(HostCommand::kBreak, repeat);
  if (console.stroke.has_value()) add_stroke(result, *console.stroke);
  // A chord's text is not a character for the console; an ordinary key's comes next.
  drop_text_ = is_ctrl_chord(down);
  return result;
}

KeyResult KeyTranslator::translate_key_up(const SDL_KeyboardEvent& key) {
  // Whatever the modifiers are by now: a key let go with Alt held is up all the same.
  KeyDown up = console_terms(key);
  up.ctrl = false;
  up.alt = false;
  KeyResult result;
  if (std::optional<SteeringKey> steering = steering_key(up)) {
    result.steering = KeyResult::Steering{*steering, false};
  }
  return result;
}

KeyResult KeyTranslator::translate_text(const SDL_TextInputEvent& text) {
  KeyResult result;
  if (drop_text_) {
    drop_text_ = false;
    return result;
  }
  for (const char* p = text.text; *p != '\0' && p < text.text + sizeof(text.text); ++p) {
    if (std::optional<pc::KeyStroke> stroke = printable_stroke(static_cast<uint8_t>(*p))) {
      add_stroke(result, *stroke);
    }
  }
  return result;
}

}  // namespace host
