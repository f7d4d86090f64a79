// virtual_pointer: a mouse for the Wayland tests, through wlroots' virtual pointer
// protocol (sway has it; wtype types the keys). Reads commands on standard input, one
// a line, and answers each with "ok" once the compositor has taken it in (a round
// trip): what it says done has reached the compositor.
//   move DX DY    relative motion, in the device's counts
//   at X Y W H    the pointer to (X, Y) of a W x H desktop, as a tablet puts it
//   down | up     the left button
//   keyboard      makes its keyboard the seat's again (below)
// It says "ready" once the pointer exists.
//
// It also holds a keyboard on the seat, as a desk has one before any game starts: each
// wtype brings a keyboard of its own and takes it away again, and a seat left with no
// current keyboard greets the next window with a keyboard that has no keymap (which
// SDL 2.26 does not survive).
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

zwlr_virtual_pointer_manager_v1* g_manager = nullptr;
zwp_virtual_keyboard_manager_v1* g_keyboards = nullptr;

constexpr uint32_t kCapsLock = 2;  // the Lock modifier's bit in every xkb keymap

// One key is enough: the keyboard is there to be the seat's, not to type.
constexpr char kKeymap[] =
    "xkb_keymap {\n"
    "xkb_keycodes \"brombel\" { minimum = 8; maximum = 255; <ESC> = 9; };\n"
    "xkb_types \"brombel\" { include \"complete\" };\n"
    "xkb_compatibility \"brombel\" { include \"complete\" };\n"
    "xkb_symbols \"brombel\" { key <ESC> { [ Escape ] }; };\n"
    "};\n";
wl_seat* g_seat = nullptr;

void on_global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    g_manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    g_keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && g_seat == nullptr) {
    g_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  }
}

void on_global_remove(void*, wl_registry*, uint32_t) {}

uint32_t now_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1'000'000);
}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "virtual_pointer: cannot connect to the Wayland display\n");
    return 1;
  }
  const wl_registry_listener listener{on_global, on_global_remove};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, nullptr);
  wl_display_roundtrip(display);
  if (g_manager == nullptr || g_keyboards == nullptr || g_seat == nullptr) {
    std::fprintf(stderr, "virtual_pointer: the compositor has no virtual pointers or keyboards\n");
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g_manager, g_seat);
  zwp_virtual_keyboard_v1* keyboard =
      zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g_keyboards, g_seat);
  int keymap = memfd_create("brombel-keymap", MFD_CLOEXEC);
  if (keymap < 0 ||
      write(keymap, kKeymap, sizeof kKeymap) != static_cast<ssize_t>(sizeof kKeymap)) {
    std::perror("virtual_pointer: keymap");
    return 1;
  }
  zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, keymap,
                                 sizeof kKeymap);
  close(keymap);
  zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, 0, 0);
  if (wl_display_roundtrip(display) < 0) return 1;
  std::printf("ready\n");
  std::fflush(stdout);

  char line[128];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    int dx = 0;
    int dy = 0;
    unsigned at[4] = {};
    char word[16] = {};
    if (std::strcmp(line, "keyboard\n") == 0) {
      // A keyboard whose modifiers change becomes the seat's, and its keymap goes to the
      // client: Caps Lock on and off, as nothing else comes of it.
      zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, kCapsLock, 0);
      zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, 0, 0);
    } else if (std::sscanf(line, "at %u %u %u %u", &at[0], &at[1], &at[2], &at[3]) == 4) {
      zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), at[0], at[1], at[2], at[3]);
    } else if (std::sscanf(line, "move %d %d", &dx, &dy) == 2) {
      zwlr_virtual_pointer_v1_motion(pointer, now_ms(), wl_fixed_from_int(dx),
                                     wl_fixed_from_int(dy));
    } else if (std::sscanf(line, "%15s", word) == 1 &&
               (std::strcmp(word, "down") == 0 || std::strcmp(word, "up") == 0)) {
      zwlr_virtual_pointer_v1_button(pointer, now_ms(), BTN_LEFT,
                                     std::strcmp(word, "down") == 0
                                         ? WL_POINTER_BUTTON_STATE_PRESSED
                                         : WL_POINTER_BUTTON_STATE_RELEASED);
    } else {
      std::fprintf(stderr, "virtual_pointer: unknown command: %s", line);
      return 2;
    }
    if (std::strcmp(line, "keyboard\n") != 0) zwlr_virtual_pointer_v1_frame(pointer);
    if (wl_display_roundtrip(display) < 0) {
      std::fprintf(stderr, "virtual_pointer: the compositor went away\n");
      return 1;
    }
    std::printf("ok\n");
    std::fflush(stdout);
  }
  zwp_virtual_keyboard_v1_destroy(keyboard);
  zwlr_virtual_pointer_v1_destroy(pointer);
  zwlr_virtual_pointer_manager_v1_destroy(g_manager);
  wl_display_disconnect(display);
  return 0;
}
