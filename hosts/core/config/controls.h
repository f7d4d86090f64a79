#pragma once
// Every control a player has, one row each: the keys, the mouse, a gamepad and a touch
// screen, whether it works in the program's window, in the page or both, and what it
// does. --help's Controls, the manual page's CONTROLS and the page's hints are made
// from this table; a test checks the README and the AppStream metainfo against it
// (tests/host_core/player_lists_test.cpp). The controls themselves are the hosts'
// (hosts/window/key_translation.h, hosts/web/key_translation.h) and the mappings in
// hosts/core/input/ (gamepad.h, touch.h): a row here is what a player is told of one.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace host {

enum class Device : uint8_t { kKeyboard, kMouse, kGamepad, kTouch };

// Where a control works; a row may have both.
enum ControlPlace : uint8_t {
  kInWindow = 1,  // the brombel program (a headless run has no controls)
  kInPage = 2,
};

struct Control {
  Device device;
  std::string_view name;  // as --help, the manual page and the README name it
  uint8_t places;
  std::string_view does;  // what it does, for --help and the manual page
  // How the page's hint says it, or "" to leave it out of the hint. A phrase that ends
  // with '.' ends its sentence.
  std::string_view hint;
};

std::span<const Control> controls();

// What AppStream calls the device in <control> (pointing for the mouse).
std::string_view appstream_control(Device device);

// --help's Controls: one line for each control of the window.
std::string controls_help_text();

// What the page's player is using, as the page tells it apart.
enum class PageInput : uint8_t {
  kMouse,    // the mouse and the keyboard
  kTouch,    // a touch screen, with the D and Esc buttons on screen
  kGamepad,  // a pad, besides either of the others
};

// The page's hint for `input`, from the phrases of the page's rows for its devices:
// "Click the picture to play. The mouse steers the ship, ..."
std::string page_hint(PageInput input);

}  // namespace host
