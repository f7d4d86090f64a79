#include "hosts/web/key_translation.h"

#include <array>
#include <cstdint>

namespace host {

namespace {

constexpr uint8_t kFirstPrintable = 32;
constexpr uint8_t kLastPrintable = 126;

struct NamedKey {
  std::string_view name;
  pc::KeyStroke stroke;
};

// Keys with a console code of their own, and the extended keys DOS hands out as 0
// followed by the scan code. F11 and F12 stay the browser's (full screen, developer tools).
constexpr std::array<NamedKey, 24> kNamedKeys = {{
    {"Escape", {pc::key::kEscape, 0}},
    {"Enter", {pc::key::kEnter, 0}},
    {"Backspace", {pc::key::kBackspace, 0}},
    {"Tab", {pc::key::kTab, 0}},
    {"F1", {0, pc::key::kScanF1}},
    {"F2", {0, pc::key::kScanF1 + 1}},
    {"F3", {0, pc::key::kScanF1 + 2}},
    {"F4", {0, pc::key::kScanF1 + 3}},
    {"F5", {0, pc::key::kScanF1 + 4}},
    {"F6", {0, pc::key::kScanF1 + 5}},
    {"F7", {0, pc::key::kScanF1 + 6}},
    {"F8", {0, pc::key::kScanF1 + 7}},
    {"F9", {0, pc::key::kScanF1 + 8}},
    {"F10", {0, pc::key::kScanF1 + 9}},
    {"Home", {0, pc::key::kScanHome}},
    {"ArrowUp", {0, pc::key::kScanUp}},
    {"PageUp", {0, pc::key::kScanPageUp}},
    {"ArrowLeft", {0, pc::key::kScanLeft}},
    {"ArrowRight", {0, pc::key::kScanRight}},
    {"End", {0, pc::key::kScanEnd}},
    {"ArrowDown", {0, pc::key::kScanDown}},
    {"PageDown", {0, pc::key::kScanPageDown}},
    {"Insert", {0, pc::key::kScanInsert}},
    {"Delete", {0, pc::key::kScanDelete}},
}};

std::optional<int> letter_index(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  return std::nullopt;
}

// The letter a Ctrl chord is made with, 0..25: the layout's letter where it has one,
// else the letter printed at that place on a US keyboard.
std::optional<int> chord_letter(const BrowserKey& key) {
  if (key.key.size() == 1) {
    if (std::optional<int> letter = letter_index(key.key[0])) return letter;
  }
  if (key.code.size() == 4 && key.code.starts_with("Key")) return letter_index(key.code[3]);
  return std::nullopt;
}

}  // namespace

ConsoleKey translate_key(const BrowserKey& key) {
  ConsoleKey result;
  // The desktop's and the browser's own shortcuts (Alt alone opens menus). Ctrl with
  // Alt is how some layouts reach their third-level characters (AltGr): kept.
  if (key.meta || (key.alt && !key.ctrl)) return result;
  if (key.key == "Cancel" || (key.key == "Pause" && key.ctrl)) {
    result.is_break = true;
    return result;
  }
  const bool ctrl_chord = key.ctrl && !key.alt;
  if (ctrl_chord) {
    if (std::optional<int> letter = chord_letter(key)) {
      result.stroke = pc::KeyStroke{static_cast<uint8_t>(*letter + 1), 0};  // ^A 1 .. ^Z 26
      return result;
    }
  }
  for (const NamedKey& named : kNamedKeys) {
    if (key.key == named.name) {
      result.stroke = named.stroke;
      return result;
    }
  }
  // A printable ASCII character, Shift already applied by the layout. Every byte of a
  // longer UTF-8 sequence is 0x80 or above, so characters the PC's code page would
  // spell differently fall away whole.
  if (!ctrl_chord && key.key.size() == 1) {
    auto byte = static_cast<uint8_t>(key.key[0]);
    if (byte >= kFirstPrintable && byte <= kLastPrintable) result.stroke = pc::KeyStroke{byte, 0};
  }
  return result;
}

}  // namespace host
