// The browser's keys as the console codes the game reads, and the keys the page leaves
// to the browser.
#include "hosts/web/key_translation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "hosts/core/input/key_steering.h"

namespace host {
namespace {

// character, scan (the scan code only for an extended key); (-1, -1): the key is not
// the game's; (-2, -2): the break.
using Code = std::pair<int, int>;
constexpr Code kBrowsers{-1, -1};
constexpr Code kBreak{-2, -2};

struct Case {
  const char* key;
  const char* code;
  const char* modifiers;  // any of "c" Ctrl, "a" Alt, "m" Meta
  Code expected;
};

Code translated(const Case& c) {
  std::string modifiers = c.modifiers;
  BrowserKey key{c.key, c.code, modifiers.find('c') != std::string::npos,
                 modifiers.find('a') != std::string::npos,
                 modifiers.find('m') != std::string::npos};
  ConsoleKey console = translate_key(key);
  if (console.is_break) return kBreak;
  if (!console.stroke.has_value()) return kBrowsers;
  return {console.stroke->character, console.stroke->character == 0 ? console.stroke->scan : 0};
}

void expect_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(translated(c), c.expected) << c.key << " " << c.code << " [" << c.modifiers << "]";
  }
}

TEST(WebKeyTranslation, TypedCharactersArePrintableAsciiAsTheLayoutSpellsThem) {
  expect_cases({
      {"d", "KeyD", "", {'d', 0}},
      {"D", "KeyD", "", {'D', 0}},
      {" ", "Space", "", {' ', 0}},
      {"~", "Backquote", "", {'~', 0}},
      {"\"", "Digit2", "", {'"', 0}},         // a layout's own character
      {"@", "KeyQ", "ca", {'@', 0}},          // AltGr arrives as Ctrl+Alt
      {"\xC3\xA9", "Digit2", "", kBrowsers},  // not ASCII
      {"\xE2\x82\xAC", "KeyE", "ca", kBrowsers},
      {"Shift", "ShiftLeft", "", kBrowsers},
      {"Dead", "BracketLeft", "", kBrowsers},
  });
}

TEST(WebKeyTranslation, NamedKeysAndCtrlChords) {
  expect_cases({
      {"Escape", "Escape", "", {27, 0}},
      {"Enter", "NumpadEnter", "", {13, 0}},
      {"Backspace", "Backspace", "", {8, 0}},
      {"Tab", "Tab", "", {9, 0}},
      {"F1", "F1", "", {0, 59}},
      {"F10", "F10", "", {0, 68}},
      {"ArrowUp", "ArrowUp", "", {0, 72}},
      {"PageDown", "PageDown", "", {0, 81}},
      {"Delete", "Delete", "", {0, 83}},
      {"a", "KeyA", "c", {1, 0}},
      {"Z", "KeyZ", "c", {26, 0}},            // Ctrl+Shift+Z
      {"q", "KeyA", "c", {17, 0}},            // AZERTY: the layout's letter
      {"\xD1\x84", "KeyA", "c", {1, 0}},      // Cyrillic: the letter at its place
      {"Unidentified", "KeyC", "c", {3, 0}},  // a key the browser cannot spell
      {",", "KeyM", "c", kBrowsers},          // AZERTY's comma is no ^M
      {"1", "Digit1", "c", kBrowsers},
      {"Tab", "Tab", "c", {9, 0}},
      {"Cancel", "Pause", "c", kBreak},
      {"Pause", "Pause", "c", kBreak},
      {"Pause", "Pause", "", kBrowsers},
  });
}

TEST(WebKeyTranslation, TheBrowsersOwnKeysStayTheBrowsers) {
  expect_cases({
      {"F11", "F11", "", kBrowsers},  // full screen
      {"F12", "F12", "", kBrowsers},  // developer tools
      {"d", "KeyD", "a", kBrowsers},  // Alt opens menus
      {"Escape", "Escape", "a", kBrowsers},
      {"r", "KeyR", "m", kBrowsers},
      {"a", "KeyA", "cm", kBrowsers},
  });
}

// The page's steering keys are the shared ones, named from the browser's fields.
TEST(WebKeyTranslation, TheArrowsAndSpaceAreTheSteeringKeys) {
  const struct {
    BrowserKey key;
    std::optional<SteeringKey> steers;
  } cases[] = {
      {{"ArrowLeft", "ArrowLeft"}, SteeringKey::kLeft},
      {{"ArrowRight", "ArrowRight"}, SteeringKey::kRight},
      {{"ArrowUp", "ArrowUp"}, SteeringKey::kUp},
      {{"ArrowDown", "ArrowDown"}, SteeringKey::kDown},
      {{" ", "Space"}, SteeringKey::kFire},
      {{" ", "Space", true}, std::nullopt},                     // Ctrl+Space
      {{"ArrowLeft", "ArrowLeft", false, true}, std::nullopt},  // Alt+Left: back a page
      {{"d", "KeyD"}, std::nullopt},
      {{"Home", "Home"}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(steering_key(key_terms(c.key)), c.steers) << c.key.key;
}

}  // namespace
}  // namespace host
