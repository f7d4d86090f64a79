#pragma once
// The browser's keyboard as the PC's console: a keydown event's `key` and `code`
// become the character and scan codes DOS would have read. Pure: it looks at the
// event's fields only, so it runs outside a browser too.

#include <optional>
#include <string_view>

#include "platform/keyboard.h"

namespace host {

// The fields of a DOM KeyboardEvent that say what was typed.
struct BrowserKey {
  std::string_view key;   // "d", "D", "Escape", "ArrowUp", "F5", ...
  std::string_view code;  // the key's place on the keyboard: "KeyD", "Digit1", ...
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

struct ConsoleKey {
  std::optional<pc::KeyStroke> stroke;  // what the BIOS buffer receives, if anything
  bool is_break = false;                // Ctrl+Break: DOS ends the program
};

ConsoleKey translate_key(const BrowserKey& key);

}  // namespace host
