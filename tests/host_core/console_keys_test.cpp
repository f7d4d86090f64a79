// The console's key rules, as every host names its keys to them: the codes DOS hands
// out, the Ctrl+letter chord on any layout, the break chord, the printable range.
#include "hosts/core/input/console_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace host {
namespace {

// character, scan; the scan code only matters for an extended key. (-1, -1): nothing.
using Code = std::pair<int, int>;
// Negative on both sides, so it equals no code in the tables, not even an extended key, whose
// character is 0.
constexpr Code kNothing{-1, -1};

// Flattens a stroke for comparison. The scan code is kept only when the character is 0: F1 becomes
// {0, 59}, while Escape becomes {27, 0} whatever its scan code is, so the tests do not pin the
// scan codes of ordinary characters.
Code code_of(const std::optional<pc::KeyStroke>& stroke) {
  if (!stroke.has_value()) return kNothing;
  return {stroke->character, stroke->character == 0 ? stroke->scan : 0};
}

// A key known by its name alone; character and US letter keep the defaults of KeyDown.
KeyDown named(NamedKey key, bool ctrl = false, bool alt = false) {
  KeyDown down;
  down.named = key;
  down.ctrl = ctrl;
  down.alt = alt;
  return down;
}

// A key held with Ctrl. us_letter counts from 0 for A to 25 for Z and tells which letter a US
// keyboard has at that place; nullopt means the place has no letter there. A character of 0 stands
// for a key the host cannot spell.
KeyDown ctrl_with(char32_t character, std::optional<uint8_t> us_letter = std::nullopt,
                  bool alt = false) {
  KeyDown down;
  down.character = character;
  down.us_letter = us_letter;
  down.ctrl = true;
  down.alt = alt;
  return down;
}

// The codes are no single run that could be computed: F10 is 68, but F11 goes on at 133. Pause
// gives no stroke in either round, alone because it has no code and with Ctrl because it is then a
// break, which the test of the break chord covers.
TEST(ConsoleKeys, NamedKeysHaveTheirConsoleCodes) {
  const std::pair<NamedKey, Code> cases[] = {
      {NamedKey::kEscape, {27, 0}},   {NamedKey::kEnter, {13, 0}},  {NamedKey::kBackspace, {8, 0}},
      {NamedKey::kTab, {9, 0}},       {NamedKey::kF1, {0, 59}},     {NamedKey::kF2, {0, 60}},
      {NamedKey::kF5, {0, 63}},       {NamedKey::kF9, {0, 67}},     {NamedKey::kF10, {0, 68}},
      {NamedKey::kF11, {0, 133}},     {NamedKey::kF12, {0, 134}},   {NamedKey::kHome, {0, 71}},
      {NamedKey::kUp, {0, 72}},       {NamedKey::kPageUp, {0, 73}}, {NamedKey::kLeft, {0, 75}},
      {NamedKey::kRight, {0, 77}},    {NamedKey::kEnd, {0, 79}},    {NamedKey::kDown, {0, 80}},
      {NamedKey::kPageDown, {0, 81}}, {NamedKey::kInsert, {0, 82}}, {NamedKey::kDelete, {0, 83}},
      {NamedKey::kPause, kNothing},
  };
  for (const auto& [key, code] : cases) {
    ConsoleKey console = console_key(named(key));
    EXPECT_EQ(code_of(console.stroke), code) << "key " << static_cast<int>(key);
    EXPECT_FALSE(console.is_break) << "key " << static_cast<int>(key);
    // Held with Ctrl, a named key keeps its code: Ctrl+Tab is no ^I of a letter.
    EXPECT_EQ(code_of(console_key(named(key, true)).stroke),
              key == NamedKey::kPause ? kNothing : code)
        << "Ctrl+key " << static_cast<int>(key);
  }
}

// The control code is the letter's place in the alphabet counted from 1, so U'z' gives 26. An
// ASCII letter from the layout decides first. If the character is 0 or outside ASCII, the US
// letter steps in, and index 3 gives 4. Any other ASCII character ends the search, so the comma
// gives nothing although its place is index 12. Index 26 is just past Z and is refused.
TEST(ConsoleKeys, CtrlAndALetterIsItsControlCodeOnAnyLayout) {
  struct Case {
    const char* what;
    KeyDown key;
    Code code;
  };
  const Case cases[] = {
      {"Ctrl+a", ctrl_with(U'a', 0), {1, 0}},
      {"Ctrl+z", ctrl_with(U'z', 25), {26, 0}},
      {"Ctrl+Shift+Z, as a layout spells it", ctrl_with(U'Z', 25), {26, 0}},
      {"Ctrl+C", ctrl_with(U'c', 2), {3, 0}},
      {"the layout's letter wins over the place (AZERTY's A sits on US Q)",
       ctrl_with(U'a', 16),
       {1, 0}},
      {"a letter of another script: the US letter at its place", ctrl_with(U'\u0444', 0), {1, 0}},
      {"a key the host cannot spell: the US letter at its place", ctrl_with(0, 3), {4, 0}},
      {"a mark of ASCII's own at a letter's place is no chord (AZERTY's comma on US M)",
       ctrl_with(U',', 12), kNothing},
      {"a digit is no chord", ctrl_with(U'1'), kNothing},
      {"a letter of another script on no letter's place", ctrl_with(U'\u00e9'), kNothing},
      {"AltGr (Ctrl+Alt) is the layout's third level, no chord", ctrl_with(U'q', 16, true),
       kNothing},
      {"a place beyond Z is no letter", ctrl_with(0, 26), kNothing},
  };
  for (const Case& c : cases) {
    ConsoleKey console = console_key(c.key);
    EXPECT_EQ(code_of(console.stroke), c.code) << c.what;
    EXPECT_FALSE(console.is_break) << c.what;
  }
}

// The keys carry modifiers only, with neither name nor character, so the answer can depend on
// nothing but Ctrl and Alt.
TEST(ConsoleKeys, OnlyCtrlWithoutAltMakesAChord) {
  const struct {
    bool ctrl, alt, chord;
  } cases[] = {
      {false, false, false}, {true, false, true}, {true, true, false}, {false, true, false}};
  for (const auto& c : cases) {
    KeyDown key;
    key.ctrl = c.ctrl;
    key.alt = c.alt;
    EXPECT_EQ(is_ctrl_chord(key), c.chord) << "ctrl " << c.ctrl << " alt " << c.alt;
  }
}

// Alt does not stop Ctrl+Pause from being a break, though it does stop a letter from being a
// chord. A break comes without a stroke, so a host gets one or the other from a key, not both.
TEST(ConsoleKeys, BreakIsCtrlPauseOrABreakKeyOfItsOwn) {
  const struct {
    const char* what;
    KeyDown key;
    bool is_break;
  } cases[] = {
      {"Ctrl+Pause", named(NamedKey::kPause, true), true},
      {"Ctrl+Alt+Pause", named(NamedKey::kPause, true, true), true},
      {"Pause alone holds the PC, it does not break", named(NamedKey::kPause), false},
      {"the Break key", named(NamedKey::kCancel), true},
      {"Ctrl+C is a character; the host decides what ^C does", ctrl_with(U'c', 2), false},
  };
  for (const auto& c : cases) {
    ConsoleKey console = console_key(c.key);
    EXPECT_EQ(console.is_break, c.is_break) << c.what;
    if (c.is_break) {
      EXPECT_FALSE(console.stroke.has_value()) << c.what;
    }
  }
}

// Without Ctrl even a known US letter gives no code. The character goes through printable_stroke
// instead; a host that got it from both would enter one press twice.
TEST(ConsoleKeys, CharactersAreTheirOwnKeysAndGiveNoCodeHere) {
  KeyDown d;
  d.character = U'd';
  d.us_letter = 3;
  EXPECT_EQ(code_of(console_key(d).stroke), kNothing) << "the typed character comes apart";
}

// The range is 32 to 126, and 0x1F and 0x7F test the first values outside it on either side. A
// carriage return is refused here because Enter already gives 13 as a named key.
TEST(ConsoleKeys, PrintableAsciiIsTypedAndNothingElse) {
  const std::pair<char32_t, Code> cases[] = {
      {U' ', {32, 0}},  {U'~', {126, 0}},    {U'd', {'d', 0}},      {U'D', {'D', 0}},
      {U'"', {'"', 0}}, {U'\x1f', kNothing}, {U'\x7f', kNothing},   {U'\r', kNothing},
      {0, kNothing},    {0xC3, kNothing},    {U'\u00e9', kNothing}, {U'\u20ac', kNothing},
  };
  for (const auto& [character, code] : cases) {
    EXPECT_EQ(code_of(printable_stroke(character)), code)
        << "U+" << std::hex << static_cast<uint32_t>(character);
  }
}

}  // namespace
}  // namespace host
