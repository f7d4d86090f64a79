#pragma once
// The window's size as the player left it. It is state, not a setting: it lives where
// the base directory rules keep such things, $XDG_STATE_HOME/brombel/window
// (~/.local/state without it), never in the settings file the player edits.
//
// A short file of two lines, written only when the player has resized the window:
//   window = 1000x700
//   scale = 3
// the size, and the scale in force when it was kept. The next start opens at that size
// while the scale in force (settings file or command line) is still that one; a scale
// changed since wins. A file that says anything else, or a size under the least
// window, is put aside with FILE:LINE and the scale the window opens at instead.

#include <optional>
#include <string>
#include <string_view>

#include "platform/vga.h"

namespace host {

// The least window: the mode 13h picture one pixel a pixel. Any smaller and the game's
// rows and columns would be dropped, down to a 1x1 window that no one can find.
constexpr int kLeastWindowW = pc::kScreenWidth;
constexpr int kLeastWindowH = pc::kScreenHeight;
// Far past any desktop, and within what X and SDL take for a window's side.
constexpr int kMostWindowSide = 16384;

// A window's size in the desktop's units (pixels, on all but high-density screens).
struct WindowSize {
  int w = 0;
  int h = 0;
  bool operator==(const WindowSize&) const = default;
};

struct KeptWindow {
  WindowSize size;
  int scale = 0;  // the scale in force when the size was kept
};

// The folder for state: $XDG_STATE_HOME, else $HOME/.local/state; "" when neither is an
// absolute path (the base directory rules ignore relative ones).
std::string state_home(const char* xdg_state_home, const char* home);

// state_home()/brombel/window from the environment; "" when there is none.
std::string window_state_path();

// What `text`, the file at `path`, keeps; nothing when it is not a whole, good state
// file, and then *complaint names the first fault ("path:LINE: what is wrong") and the
// scale the window opens at instead, `scale_now`.
std::optional<KeptWindow> parse_window_state(std::string_view text, const std::string& path,
                                             int scale_now, std::string* complaint);

// The file's text for `kept`.
std::string window_state_text(const KeptWindow& kept);

// The size to open the window at when `scale` is in force: the one kept at that scale.
// Nothing for the scale's own size: no file, a size kept at another scale, or a file
// refused (*complaint says why; left empty otherwise).
std::optional<WindowSize> kept_window_size(const std::string& path, int scale,
                                           std::string* complaint);

// Keeps `size`, resized by the player while `scale` was in force, in the file at `path`
// (its folder made first), written whole. A side under the least window's is kept as
// the least: a desktop may let a window past its minimum, the next start will not.
bool keep_window_size(const std::string& path, WindowSize size, int scale, std::string* error);

}  // namespace host
