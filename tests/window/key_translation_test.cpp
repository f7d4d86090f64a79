// The desktop's keys as the console codes the game reads, and the chords the window
// keeps for itself.
#include "hosts/window/key_translation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace host {
namespace {

using Codes = std::vector<std::pair<int, int>>;  // character, scan

// Builds the event by hand, so a test needs no window or real keyboard. The scan code defaults to
// unknown, which leaves the translator only the key symbol to go by; the one case that needs a
// position on the keyboard passes it explicitly.
SDL_Event key_down(SDL_Keycode sym, uint16_t mod = KMOD_NONE,
                   SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN, bool repeat = false) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.sym = sym;
  event.key.keysym.mod = mod;
  event.key.keysym.scancode = scancode;
  return event;
}

// Differs from a fresh key down only in the repeat flag. That flag is what separates keys that
// should repeat, such as a held Ctrl+d, from host keys that must act once.
SDL_Event repeated(SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
  return key_down(sym, mod, SDL_SCANCODE_UNKNOWN, true);
}

// Type and state are changed together so the event stays consistent. The modifiers are those held
// at the moment of release, which may differ from those at the press.
SDL_Event key_up(SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
  SDL_Event event = key_down(sym, mod);
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  return event;
}

SDL_Event text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // Copies at most one byte less than the array holds, and strncpy fills the rest of that span
  // with zeros after a shorter string.
  std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
  return event;
}

// The events go through one translator in order. Codes and commands are gathered in separate
// lists, so a case fixes the order within each list but not between the two. An empty list demands
// that nothing of that kind came out.
struct Case {
  const char* what;
  std::vector<SDL_Event> events;
  Codes codes;
  std::vector<HostCommand> commands;
};

void expect_translation(const Case& c) {
  // A new translator for each case, because it remembers things between events, such as a chord
  // whose text is still to be dropped.
  KeyTranslator translator;
  Codes codes;
  std::vector<HostCommand> commands;
  for (const SDL_Event& event : c.events) {
    KeyResult result = translator.translate(event);
    // One event may give several strokes or none: the text "ab!" gives three.
    for (const pc::KeyStroke& stroke : result.strokes()) {
      // The scan code only matters for extended keys.
      codes.emplace_back(stroke.character, stroke.character == 0 ? stroke.scan : 0);
    }
    if (result.command != HostCommand::kNone) commands.push_back(result.command);
  }
  EXPECT_EQ(codes, c.codes) << c.what;
  EXPECT_EQ(commands, c.commands) << c.what;
}

// A key down for a printable key must give no code itself, or "d" would arrive twice, once from
// the key and once from its text. With AltGr, Ctrl is down as well, yet q must come out as the
// text's @ and not as Ctrl+q, 17. Characters of several bytes are dropped whole, while the ASCII
// around them stays.
TEST(WindowKeyTranslation, PrintableCharactersComeFromTextInput) {
  const Case cases[] = {
      {"d", {key_down(SDLK_d), text("d"), key_up(SDLK_d)}, {{'d', 0}}, {}},
      {"Shift+d", {key_down(SDLK_d, KMOD_LSHIFT), text("D")}, {{'D', 0}}, {}},
      {"space and tilde", {text(" "), text("~")}, {{' ', 0}, {'~', 0}}, {}},
      {"a layout's own character", {key_down(SDLK_2, KMOD_RSHIFT), text("\"")}, {{'"', 0}}, {}},
      {"AltGr (Ctrl+Alt) chord",
       {key_down(SDLK_q, KMOD_LCTRL | KMOD_RALT), text("@")},
       {{'@', 0}},
       {}},
      {"several characters at once", {text("ab!")}, {{'a', 0}, {'b', 0}, {'!', 0}}, {}},
      {"not ASCII", {text("\xC3\xA9"), text("\xE2\x82\xAC")}, {}, {}},
      {"ASCII around a character that is not", {text("a\xC3\xA9z")}, {{'a', 0}, {'z', 0}}, {}},
      {"key up alone", {key_up(SDLK_x)}, {}, {}},
  };
  for (const Case& c : cases) expect_translation(c);
}

// A Ctrl chord gives the letter's place in the alphabet, so d is 4 and z is 26, with or without
// Shift. Text that follows the chord is dropped, or Ctrl+d would give 4 and then 'd'. The next key
// down ends that, so an e typed afterwards still arrives. Where the key symbol is no Latin letter,
// the scan code names the letter: SDL_SCANCODE_A gives 1.
TEST(WindowKeyTranslation, ControlCharactersAndCtrlChords) {
  const Case cases[] = {
      {"Esc", {key_down(SDLK_ESCAPE)}, {{27, 0}}, {}},
      {"Enter", {key_down(SDLK_RETURN)}, {{13, 0}}, {}},
      {"keypad Enter", {key_down(SDLK_KP_ENTER)}, {{13, 0}}, {}},
      {"Backspace", {key_down(SDLK_BACKSPACE)}, {{8, 0}}, {}},
      {"Tab", {key_down(SDLK_TAB)}, {{9, 0}}, {}},
      {"Ctrl+d and its text", {key_down(SDLK_d, KMOD_LCTRL), text("d")}, {{4, 0}}, {}},
      {"Ctrl+a, Ctrl+z",
       {key_down(SDLK_a, KMOD_RCTRL), key_down(SDLK_z, KMOD_LCTRL)},
       {{1, 0}, {26, 0}},
       {}},
      {"Ctrl+Shift+z", {key_down(SDLK_z, KMOD_LCTRL | KMOD_LSHIFT), text("Z")}, {{26, 0}}, {}},
      {"Ctrl+C", {key_down(SDLK_c, KMOD_LCTRL)}, {{3, 0}}, {}},
      {"Ctrl+letter on a layout without Latin letters",
       {key_down(0x0444, KMOD_LCTRL, SDL_SCANCODE_A), text("\xD1\x84")},
       {{1, 0}},
       {}},
      {"a chord without text does not eat the next key's",
       {key_down(SDLK_d, KMOD_LCTRL), key_down(SDLK_e), text("e")},
       {{4, 0}, {'e', 0}},
       {}},
      {"Ctrl with a digit is no character", {key_down(SDLK_1, KMOD_LCTRL), text("1")}, {}, {}},
      {"held Ctrl+d repeats",
       {key_down(SDLK_d, KMOD_LCTRL), repeated(SDLK_d, KMOD_LCTRL)},
       {{4, 0}, {4, 0}},
       {}},
  };
  for (const Case& c : cases) expect_translation(c);
}

// F1 to F10 run on from 59, so F5 is 59 + 4 = 63 and F10 is 68. F11 breaks the run with 133 and
// cannot be worked out the same way.
TEST(WindowKeyTranslation, ExtendedKeysAreZeroAndTheScanCode) {
  const Case cases[] = {
      {"F1", {key_down(SDLK_F1)}, {{0, 59}}, {}},
      {"F5", {key_down(SDLK_F5)}, {{0, 63}}, {}},
      {"F10", {key_down(SDLK_F10)}, {{0, 68}}, {}},
      {"F11", {key_down(SDLK_F11)}, {{0, 133}}, {}},
      // The arrows between them steer (SteeringKeysSteerAndNeverReachTheConsole).
      {"Home PgUp", {key_down(SDLK_HOME), key_down(SDLK_PAGEUP)}, {{0, 71}, {0, 73}}, {}},
      {"End PgDn", {key_down(SDLK_END), key_down(SDLK_PAGEDOWN)}, {{0, 79}, {0, 81}}, {}},
      {"Ins Del", {key_down(SDLK_INSERT), key_down(SDLK_DELETE)}, {{0, 82}, {0, 83}}, {}},
      {"held Home repeats", {key_down(SDLK_HOME), repeated(SDLK_HOME)}, {{0, 71}, {0, 71}}, {}},
  };
  for (const Case& c : cases) expect_translation(c);
}

// Each case checks both lists, so an Alt+Enter that also leaked a 13 would fail. Repeats give no
// second command: a held Alt+Enter would otherwise flip fullscreen back and forth. Text after a
// host key is dropped until the next key down.
TEST(WindowKeyTranslation, HostKeysNeverReachTheGame) {
  const Case cases[] = {
      {"Alt+Enter",
       {key_down(SDLK_RETURN, KMOD_LALT), text("\r")},
       {},
       {HostCommand::kToggleFullscreen}},
      {"Alt+keypad Enter",
       {key_down(SDLK_KP_ENTER, KMOD_RALT)},
       {},
       {HostCommand::kToggleFullscreen}},
      {"held Alt+Enter toggles once",
       {key_down(SDLK_RETURN, KMOD_LALT), repeated(SDLK_RETURN, KMOD_LALT)},
       {},
       {HostCommand::kToggleFullscreen}},
      {"Ctrl+F10", {key_down(SDLK_F10, KMOD_LCTRL)}, {}, {HostCommand::kReleaseMouse}},
      {"F12", {key_down(SDLK_F12), repeated(SDLK_F12)}, {}, {HostCommand::kScreenshot}},
      {"Shift+F12", {key_down(SDLK_F12, KMOD_LSHIFT)}, {}, {HostCommand::kScreenshot}},
      {"Ctrl+Break", {key_down(SDLK_PAUSE, KMOD_RCTRL)}, {}, {HostCommand::kBreak}},
      {"Break key", {key_down(SDLK_CANCEL)}, {}, {HostCommand::kBreak}},
      {"Pause without Ctrl", {key_down(SDLK_PAUSE)}, {}, {}},
      {"text after a host key",
       {key_down(SDLK_F12), text("x"), key_down(SDLK_x), text("x")},
       {{'x', 0}},
       {HostCommand::kScreenshot}},
  };
  for (const Case& c : cases) expect_translation(c);
}

// Commands are not gathered here, only steering changes and console codes.
TEST(WindowKeyTranslation, SteeringKeysSteerAndNeverReachTheConsole) {
  using Change = std::pair<SteeringKey, bool>;  // the key, held
  struct SteeringCase {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<Change> changes;
    Codes codes;
  };
  // A release must be reported whatever modifiers are down, or the arrow would stay held. A repeat
  // reports held again, so whoever takes the changes must accept the same state twice. Space's
  // text is dropped only after Space's own key down.
  const SteeringCase cases[] = {
      {"each arrow down and up",
       {key_down(SDLK_LEFT), key_up(SDLK_LEFT), key_down(SDLK_RIGHT), key_up(SDLK_RIGHT),
        key_down(SDLK_UP), key_up(SDLK_UP), key_down(SDLK_DOWN), key_up(SDLK_DOWN)},
       {{SteeringKey::kLeft, true},
        {SteeringKey::kLeft, false},
        {SteeringKey::kRight, true},
        {SteeringKey::kRight, false},
        {SteeringKey::kUp, true},
        {SteeringKey::kUp, false},
        {SteeringKey::kDown, true},
        {SteeringKey::kDown, false}},
       {}},
      {"Space fires, and its text is no character",
       {key_down(SDLK_SPACE), text(" "), key_up(SDLK_SPACE)},
       {{SteeringKey::kFire, true}, {SteeringKey::kFire, false}},
       {}},
      {"a held arrow repeats as held",
       {key_down(SDLK_UP), repeated(SDLK_UP)},
       {{SteeringKey::kUp, true}, {SteeringKey::kUp, true}},
       {}},
      {"an arrow let go with Alt held is up",
       {key_down(SDLK_LEFT), key_up(SDLK_LEFT, KMOD_LALT)},
       {{SteeringKey::kLeft, true}, {SteeringKey::kLeft, false}},
       {}},
      {"Ctrl+Space is the console's, not a shot", {key_down(SDLK_SPACE, KMOD_LCTRL)}, {}, {}},
      {"other keys going up are nothing", {key_up(SDLK_d), key_up(SDLK_ESCAPE)}, {}, {}},
      {"text of a space alone is still a character", {text(" ")}, {}, {{' ', 0}}},
  };
  for (const SteeringCase& c : cases) {
    KeyTranslator translator;
    std::vector<Change> changes;
    Codes codes;
    for (const SDL_Event& event : c.events) {
      KeyResult result = translator.translate(event);
      // An empty steering value means the event had nothing to do with steering, which is
      // different from a release, where held is false.
      if (result.steering.has_value())
        changes.emplace_back(result.steering->key, result.steering->held);
      // An arrow that also reached the console would show up here as a zero and its scan code.
      for (const pc::KeyStroke& stroke : result.strokes()) {
        codes.emplace_back(stroke.character, stroke.character == 0 ? stroke.scan : 0);
      }
    }
    EXPECT_EQ(changes, c.changes) << c.what;
    EXPECT_EQ(codes, c.codes) << c.what;
  }
}

// The pressed key is reported beside strokes and steering, not instead of them: Space steers and
// is still handed on. Repeats and host keys leave it empty.
TEST(WindowKeyTranslation, AFreshKeyDownIsHandedOnForAReplaysKeys) {
  KeyTranslator translator;
  KeyResult p = translator.translate(key_down(SDLK_p));
  ASSERT_TRUE(p.pressed.has_value());
  EXPECT_EQ(p.pressed->character, U'p');
  KeyResult end = translator.translate(key_down(SDLK_END));
  ASSERT_TRUE(end.pressed.has_value());
  EXPECT_EQ(end.pressed->named, NamedKey::kEnd);
  EXPECT_TRUE(translator.translate(key_down(SDLK_SPACE)).pressed.has_value()) << "Space too";
  EXPECT_FALSE(translator.translate(repeated(SDLK_p)).pressed.has_value()) << "a repeat";
  EXPECT_FALSE(translator.translate(key_down(SDLK_F12)).pressed.has_value()) << "a host key";
}

// Ctrl+d leaves the translator waiting to drop the chord's text. Without the reset, the "x" would
// be swallowed in its place.
TEST(WindowKeyTranslation, LosingTheKeyboardForgetsAChordInProgress) {
  KeyTranslator translator;
  EXPECT_EQ(translator.translate(key_down(SDLK_d, KMOD_LCTRL)).stroke_count, 1);
  translator.reset();
  KeyResult after = translator.translate(text("x"));
  // Stops the test here if no stroke came out, since the next line reads the first one.
  ASSERT_EQ(after.stroke_count, 1);
  EXPECT_EQ(after.strokes()[0].character, 'x');
}

}  // namespace
}  // namespace host
