#include "hosts/web/key_translation.h"

#include <array>
#include <cstdint>

namespace host {

namespace {

struct KeyName {
  std::string_view name;  // KeyboardEvent.key
  NamedKey key;
};

// The named keys the game may have. F11 and F12 stay the browser's (full screen,
// developer tools), so they are not here.
constexpr std::array<KeyName, 26> kKeyNames = {{
    {"Escape", NamedKey::kEscape},
    {"Enter", NamedKey::kEnter},
    {"Backspace", NamedKey::kBackspace},
    {"Tab", NamedKey::kTab},
    {"F1", NamedKey::kF1},
    {"F2", NamedKey::kF2},
    {"F3", NamedKey::kF3},
    {"F4", NamedKey::kF4},
    {"F5", NamedKey::kF5},
    {"F6", NamedKey::kF6},
    {"F7", NamedKey::kF7},
    {"F8", NamedKey::kF8},
    {"F9", NamedKey::kF9},
    {"F10", NamedKey::kF10},
    {"Home", NamedKey::kHome},
    {"ArrowUp", NamedKey::kUp},
    {"PageUp", NamedKey::kPageUp},
    {"ArrowLeft", NamedKey::kLeft},
    {"ArrowRight", NamedKey::kRight},
    {"End", NamedKey::kEnd},
    {"ArrowDown", NamedKey::kDown},
    {"PageDown", NamedKey::kPageDown},
    {"Insert", NamedKey::kInsert},
    {"Delete", NamedKey::kDelete},
    {"Pause", NamedKey::kPause},
    {"Cancel", NamedKey::kCancel},
}};

std::optional<NamedKey> named_key(std::string_view name) {
  for (const KeyName& entry : kKeyNames) {
    if (entry.name == name) return entry.key;
  }
  return std::nullopt;
}

// The one character `key` spells, or 0 for a key's name ("Shift", "Dead") or anything
// longer. UTF-8: a lead byte gives the length, each byte after it six bits.
char32_t single_character(std::string_view key) {
  if (key.empty()) return 0;
  auto lead = static_cast<uint8_t>(key[0]);
  if (lead < 0x80) return key.size() == 1 ? lead : 0;
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || key.size() != length) return 0;
  char32_t c = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<uint8_t>(key[i]) & 0x3F);
  return c;
}

// "KeyA".."KeyZ": the place of a letter on a US keyboard.
std::optional<uint8_t> us_letter(std::string_view code) {
  if (code.size() != 4 || !code.starts_with("Key") || code[3] < 'A' || code[3] > 'Z') {
    return std::nullopt;
  }
  return static_cast<uint8_t>(code[3] - 'A');
}

}  // namespace

KeyDown key_terms(const BrowserKey& key) {
  KeyDown down;
  down.named = named_key(key.key);
  down.character = single_character(key.key);
  down.us_letter = us_letter(key.code);
  down.ctrl = key.ctrl;
  down.alt = key.alt;
  return down;
}

ConsoleKey translate_key(const BrowserKey& key) {
  // The desktop's and the browser's own shortcuts (Alt alone opens menus). Ctrl with
  // Alt is how some layouts reach their third-level characters (AltGr): kept.
  if (key.meta || (key.alt && !key.ctrl)) return ConsoleKey{};
  const KeyDown down = key_terms(key);
  ConsoleKey result = console_key(down);
  // The key as the layout typed it, Shift already applied.
  if (!result.stroke.has_value() && !result.is_break && !is_ctrl_chord(down)) {
    result.stroke = printable_stroke(down.character);
  }
  return result;
}

}  // namespace host
