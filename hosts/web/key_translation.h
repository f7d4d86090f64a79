#pragma once
// The browser's keyboard as the PC's console: a keydown event's `key` and `code`,
// named in the console's terms (hosts/core/input/console_keys.h), become the
// character and scan codes DOS would have read. The browser keeps its own keys: F11,
// F12, and every chord with Meta, or with Alt but not Ctrl. Pure: it looks at the
// event's fields only, so it runs outside a browser too.

#include <string_view>

#include "hosts/core/input/console_keys.h"

namespace host {

// The fields of a DOM KeyboardEvent that say what was typed.
struct BrowserKey {
  std::string_view key;   // "d", "D", "Escape", "ArrowUp", "F5", ...
  std::string_view code;  // the key's place on the keyboard: "KeyD", "Digit1", ...
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// The key in the console's neutral terms, whoever takes it.
KeyDown key_terms(const BrowserKey& key);

// What the key means to the console (ConsoleKey, from the core); nothing for the
// browser's own keys and for keys the game has no code for.
ConsoleKey translate_key(const BrowserKey& key);

}  // namespace host
