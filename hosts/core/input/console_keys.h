#pragma once
// The player's keyboard as the PC's console, whatever reports the keys. A host names
// each key going down in these neutral terms (the window from SDL's keycodes, the page
// from KeyboardEvent.key and .code) and gets back what the BIOS buffer receives:
//
//   - the keys with a console code of their own: Esc 27, Enter 13, Backspace 8, Tab 9;
//   - the extended keys, which DOS hands out as 0 followed by the scan code: F1..F12,
//     the arrows, Home, End, PgUp, PgDn, Ins, Del;
//   - Ctrl+letter as ^A = 1 .. ^Z = 26, made with the layout's letter where the key
//     has one, else with the letter at that place on a US keyboard (so Ctrl+C is ^C on
//     a Cyrillic layout too);
//   - the break chord (Ctrl+Break, or a Break key of its own): DOS ends the program;
//   - typed characters: printable ASCII only, 32..126.
//
// Which keys a host keeps for itself (the window's Alt+Enter, Ctrl+F10 and F12, the
// browser's F11, F12 and its own shortcuts) is the host's choice: it takes those out
// before it asks here.

#include <cstdint>
#include <optional>

#include "platform/keyboard.h"

namespace host {

// Keys with a name rather than a character.
enum class NamedKey : uint8_t {
  kEscape,
  kEnter,  // either Enter: the main one and the keypad's
  kBackspace,
  kTab,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kHome,
  kUp,
  kPageUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPageDown,
  kInsert,
  kDelete,
  kPause,   // with Ctrl, the break chord; alone, the PC's Pause held the machine: no code
  kCancel,  // a Break key of its own (Ctrl+Pause on keyboards that send it so)
};

// One key going down, as the host saw it.
struct KeyDown {
  std::optional<NamedKey> named;  // the key has a name rather than a character
  // The character the key types on the player's layout (Unicode, either case; Shift
  // does not matter here); 0 when the host does not know it.
  char32_t character = 0;
  // 0..25 when the key sits where a US keyboard has the letters A..Z.
  std::optional<uint8_t> us_letter;
  bool ctrl = false;
  // Alt or AltGr: Ctrl with either is how some layouts reach their third-level
  // characters, so it makes no Ctrl chord.
  bool alt = false;
};

// What the console makes of a key going down.
struct ConsoleKey {
  std::optional<pc::KeyStroke> stroke;  // what the BIOS buffer receives, if anything
  bool is_break = false;                // Ctrl+Break: DOS ends the program
};

// Ctrl without Alt or AltGr: the key makes a control chord and types no character.
bool is_ctrl_chord(const KeyDown& key);

// The break chord, a Ctrl+letter chord, or a named key's code. A key the console
// takes as a character (a letter, a digit, punctuation) gives nothing here: its
// character comes through printable_stroke, unless is_ctrl_chord.
ConsoleKey console_key(const KeyDown& key);

// A typed character as the console reads it: printable ASCII, or nothing. Every byte
// of a longer UTF-8 sequence is 0x80 or above, so a host may hand in the bytes of its
// text one by one: characters the PC's code page would spell differently fall away.
std::optional<pc::KeyStroke> printable_stroke(char32_t character);

}  // namespace host
