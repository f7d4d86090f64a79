#include "hosts/core/input/console_keys.h"

namespace host {

namespace {

constexpr char32_t kFirstPrintable = 32;
constexpr char32_t kLastPrintable = 126;
constexpr char32_t kFirstBeyondAscii = 0x80;
constexpr uint8_t kLettersInAlphabet = 26;

pc::KeyStroke character(uint8_t code) { return pc::KeyStroke{code, 0}; }
pc::KeyStroke extended(uint8_t scan) { return pc::KeyStroke{0, scan}; }

pc::KeyStroke function_key(int index) {
  return extended(static_cast<uint8_t>(pc::key::kScanF1 + index));  // F1..F10 in a row
}

// No default: a key added to NamedKey must be given its code here.
std::optional<pc::KeyStroke> named_key_stroke(NamedKey key) {
  switch (key) {
    case NamedKey::kEscape:
      return character(pc::key::kEscape);
    case NamedKey::kEnter:
      return character(pc::key::kEnter);
    case NamedKey::kBackspace:
      return character(pc::key::kBackspace);
    case NamedKey::kTab:
      return character(pc::key::kTab);
    case NamedKey::kF1:
    case NamedKey::kF2:
    case NamedKey::kF3:
    case NamedKey::kF4:
    case NamedKey::kF5:
    case NamedKey::kF6:
    case NamedKey::kF7:
    case NamedKey::kF8:
    case NamedKey::kF9:
    case NamedKey::kF10:
      return function_key(static_cast<int>(key) - static_cast<int>(NamedKey::kF1));
    case NamedKey::kF11:
      return extended(pc::key::kScanF11);
    case NamedKey::kF12:
      return extended(pc::key::kScanF12);
    case NamedKey::kHome:
      return extended(pc::key::kScanHome);
    case NamedKey::kUp:
      return extended(pc::key::kScanUp);
    case NamedKey::kPageUp:
      return extended(pc::key::kScanPageUp);
    case NamedKey::kLeft:
      return extended(pc::key::kScanLeft);
    case NamedKey::kRight:
      return extended(pc::key::kScanRight);
    case NamedKey::kEnd:
      return extended(pc::key::kScanEnd);
    case NamedKey::kDown:
      return extended(pc::key::kScanDown);
    case NamedKey::kPageDown:
      return extended(pc::key::kScanPageDown);
    case NamedKey::kInsert:
      return extended(pc::key::kScanInsert);
    case NamedKey::kDelete:
      return extended(pc::key::kScanDelete);
    case NamedKey::kPause:
    case NamedKey::kCancel:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<uint8_t> ascii_letter(char32_t c) {
  if (c >= U'a' && c <= U'z') return static_cast<uint8_t>(c - U'a');
  if (c >= U'A' && c <= U'Z') return static_cast<uint8_t>(c - U'A');
  return std::nullopt;
}

// The letter a Ctrl chord is made with, 0..25: the layout's letter where the key has
// one; none where it types a digit or a mark of ASCII's own (Ctrl+, is not ^M);
// else, a letter of another script or a key the host cannot spell, the letter at
// that place on a US keyboard.
std::optional<uint8_t> chord_letter(const KeyDown& key) {
  if (std::optional<uint8_t> letter = ascii_letter(key.character)) return letter;
  if (key.character != 0 && key.character < kFirstBeyondAscii) return std::nullopt;
  if (key.us_letter.has_value() && *key.us_letter < kLettersInAlphabet) return key.us_letter;
  return std::nullopt;
}

}  // namespace

bool is_ctrl_chord(const KeyDown& key) { return key.ctrl && !key.alt; }

ConsoleKey console_key(const KeyDown& key) {
  ConsoleKey result;
  if (key.named == NamedKey::kCancel || (key.named == NamedKey::kPause && key.ctrl)) {
    result.is_break = true;
    return result;
  }
  if (is_ctrl_chord(key) && !key.named.has_value()) {
    if (std::optional<uint8_t> letter = chord_letter(key)) {
      result.stroke = character(static_cast<uint8_t>(*letter + 1));  // ^A is 1 ... ^Z is 26
      return result;
    }
  }
  if (key.named.has_value()) result.stroke = named_key_stroke(*key.named);
  return result;
}

std::optional<pc::KeyStroke> printable_stroke(char32_t c) {
  if (c < kFirstPrintable || c > kLastPrintable) return std::nullopt;
  return character(static_cast<uint8_t>(c));
}

}  // namespace host
