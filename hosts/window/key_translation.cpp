#include "hosts/window/key_translation.h"

#include <optional>

namespace host {

namespace {

constexpr uint8_t kFirstPrintable = 32;
constexpr uint8_t kLastPrintable = 126;

// Keys DOS hands out as 0 followed by the scan code.
std::optional<uint8_t> extended_scan(SDL_Keycode sym) {
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    return static_cast<uint8_t>(pc::key::kScanF1 + (sym - SDLK_F1));
  }
  switch (sym) {
    case SDLK_F11:
      return pc::key::kScanF11;
    case SDLK_HOME:
      return pc::key::kScanHome;
    case SDLK_UP:
      return pc::key::kScanUp;
    case SDLK_PAGEUP:
      return pc::key::kScanPageUp;
    case SDLK_LEFT:
      return pc::key::kScanLeft;
    case SDLK_RIGHT:
      return pc::key::kScanRight;
    case SDLK_END:
      return pc::key::kScanEnd;
    case SDLK_DOWN:
      return pc::key::kScanDown;
    case SDLK_PAGEDOWN:
      return pc::key::kScanPageDown;
    case SDLK_INSERT:
      return pc::key::kScanInsert;
    case SDLK_DELETE:
      return pc::key::kScanDelete;
    default:
      return std::nullopt;
  }
}

// Keys whose console code is a control character of their own.
std::optional<uint8_t> control_character(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_ESCAPE:
      return pc::key::kEscape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return pc::key::kEnter;
    case SDLK_BACKSPACE:
      return pc::key::kBackspace;
    case SDLK_TAB:
      return pc::key::kTab;
    default:
      return std::nullopt;
  }
}

// The letter a Ctrl chord is made with, 0..25; the layout's letter where it has one,
// else the letter printed at that place on a US keyboard.
std::optional<int> chord_letter(const SDL_Keysym& keysym) {
  if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z) return keysym.sym - SDLK_a;
  if (keysym.sym < SDLK_SCANCODE_MASK && keysym.sym >= 0x80 && keysym.scancode >= SDL_SCANCODE_A &&
      keysym.scancode <= SDL_SCANCODE_Z) {
    return keysym.scancode - SDL_SCANCODE_A;
  }
  return std::nullopt;
}

void add_stroke(KeyResult& result, uint8_t character, uint8_t scan) {
  if (result.stroke_count < KeyResult::kMaxStrokes) {
    result.stroke_buffer[result.stroke_count++] = pc::KeyStroke{character, scan};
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
    case SDL_TEXTINPUT:
      return translate_text(event.text);
    default:
      return KeyResult{};
  }
}

KeyResult KeyTranslator::translate_key_down(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const uint16_t mod = key.keysym.mod;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool repeat = key.repeat != 0;
  // Ctrl with Alt or AltGr is how some layouts reach their third-level characters.
  const bool ctrl_chord = ctrl && !alt && (mod & KMOD_MODE) == 0;

  drop_text_ = true;  // until this key turns out to be an ordinary one
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt) {
    return command(HostCommand::kToggleFullscreen, repeat);
  }
  if (sym == SDLK_F10 && ctrl) return command(HostCommand::kReleaseMouse, repeat);
  if (sym == SDLK_F12) return command(HostCommand::kScreenshot, repeat);
  if (sym == SDLK_CANCEL || (sym == SDLK_PAUSE && ctrl)) {
    return command(HostCommand::kBreak, repeat);
  }

  KeyResult result;
  if (std::optional<int> letter = chord_letter(key.keysym); letter.has_value() && ctrl_chord) {
    add_stroke(result, static_cast<uint8_t>(*letter + 1), 0);  // ^A is 1 ... ^Z is 26
    return result;
  }
  drop_text_ = ctrl_chord;
  if (std::optional<uint8_t> code = control_character(sym)) {
    add_stroke(result, *code, 0);
  } else if (std::optional<uint8_t> scan = extended_scan(sym)) {
    add_stroke(result, 0, *scan);
  }
  return result;
}

KeyResult KeyTranslator::translate_text(const SDL_TextInputEvent& text) {
  KeyResult result;
  if (drop_text_) {
    drop_text_ = false;
    return result;
  }
  // Printable ASCII only: every byte of a longer UTF-8 sequence is 0x80 or above, so
  // characters the PC's code page would spell differently fall away whole.
  for (const char* p = text.text; *p != '\0' && p < text.text + sizeof(text.text); ++p) {
    auto byte = static_cast<uint8_t>(*p);
    if (byte >= kFirstPrintable && byte <= kLastPrintable) add_stroke(result, byte, 0);
  }
  return result;
}

}  // namespace host
