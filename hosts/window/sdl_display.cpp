#include "hosts/window/sdl_display.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "hosts/core/files/quoted.h"
#include "hosts/window/software_gl_signs.h"
#include "platform/vga.h"
#include "tools/window_icon.h"

namespace host {

namespace {

constexpr const char* kTitle = "Brombel";
// The desktop finds the game's launcher entry, and its icon, by this name: the X class
// hint and the Wayland app id, as dist/brombel.desktop is named.
constexpr const char* kAppId = "brombel";
constexpr int kShownHeight4x3 = 240;

std::string no_display(const std::string& why) {
  return "no display to open a window on (" + why +
         "); run with --headless --play DEMO or --headless --frames N";
}

bool has_value(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// The desktops SDL's drivers reach, each announced by its variable.
struct DisplayVariable {
  const char* name;
  const char* driver;
};
constexpr DisplayVariable kDisplayVariables[] = {{"DISPLAY", "x11"},
                                                 {"WAYLAND_DISPLAY", "wayland"}};

void set_hints() {
  // The program handles SIGINT and SIGTERM itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Relative motion in the device's own counts: not scaled to the window, not warped
  // through the desktop's pointer acceleration.
  SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SCALING, "0");
  SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_MODE_WARP, "0");
  // The host paces itself at 70 Hz; a present never waits for the display.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // The window's surface is plain memory sent to the display, never a texture SDL
  // draws through a GL of its own (a software one, often, costing a core).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The name the desktop shows for the game (a screen saver held off, a volume slider).
  SDL_SetHint(SDL_HINT_APP_NAME, kTitle);
  // SDL 2 reads the class and app id from the environment, else from the program's
  // file name, which a renamed or wrapped binary would give away. A player's own stands.
  setenv("SDL_VIDEO_X11_WMCLASS", kAppId, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kAppId, 0);
  // Only the drivers that could reach the desktop the environment announces: the
  // others would fail anyway, some after their libraries complained on stderr, and
  // SDL would then settle for one that shows nothing.
  if (!has_value("SDL_VIDEODRIVER")) {
    std::string drivers;
    for (const DisplayVariable& variable : kDisplayVariables) {
      if (!has_value(variable.name)) continue;
      if (!drivers.empty()) drivers += ',';
      drivers += variable.driver;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.empty() ? "KMSDRM" : drivers.c_str());
  }
}

// The starting size: the one the player left the window at under this scale, or else
// `scale` times the shown picture; smaller if the desktop is. In the desktop's units,
// which on a high-density screen are several pixels each.
void starting_size(const Options& options, std::optional<WindowSize> kept, int* w, int* h) {
  int shown_h = options.square_pixels ? pc::kScreenHeight : kShownHeight4x3;
  int scale = std::max(1, options.scale);
  SDL_Rect usable{};
  bool bounded = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
  if (kept.has_value()) {
    *w = bounded ? std::min(kept->w, usable.w) : kept->w;
    *h = bounded ? std::min(kept->h, usable.h) : kept->h;
    return;
  }
  if (bounded) {
    while (scale > 1 && (pc::kScreenWidth * scale > usable.w || shown_h * scale > usable.h)) {
      --scale;
    }
  }
  *w = pc::kScreenWidth * scale;
  *h = shown_h * scale;
}

// The game's logo as the window's icon, for the desktop's task list and title bar.
void set_icon(SDL_Window* window) {
  constexpr int kBytesPerPixel = 4;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(kWindowIconRgba.data()), kWindowIconSize, kWindowIconSize,
      kBytesPerPixel * 8, kWindowIconSize * kBytesPerPixel, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;  // the desktop's own icon, then: nothing worse
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

std::string value_of(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr ? value : "";
}

// The setting that chose the display SDL could not use, named with its value: the
// player's SDL_VIDEODRIVER where there is one (with the display variable of the driver
// it names), else the display variables that set_hints() chose the drivers by.
std::string why_no_video() {
  const std::string error = SDL_GetError();
  const std::string driver = value_of("SDL_VIDEODRIVER");
  if (!driver.empty()) {
    std::string chosen = "SDL_VIDEODRIVER is " + quote(driver, kWhole);
    for (const DisplayVariable& variable : kDisplayVariables) {
      if (strcasecmp(driver.c_str(), variable.driver) == 0 && has_value(variable.name)) {
        return std::string(variable.name) + " is " + quote(value_of(variable.name), kWhole) +
               " but SDL cannot use it (" + chosen + "): " + error;
      }
    }
    return chosen + " but SDL cannot use it: " + error;
  }
  std::string named;
  int count = 0;
  for (const DisplayVariable& variable : kDisplayVariables) {
    if (!has_value(variable.name)) continue;
    named += (count++ == 0 ? "" : " and ") + std::string(variable.name) + " is " +
             quote(value_of(variable.name), kWhole);
  }
  if (count == 0) return "DISPLAY is not set";
  return named + (count > 1 ? " but SDL can use neither: " : " but SDL cannot use it: ") + error;
}

}  // namespace

bool shows_a_window(const char* driver_name) {
  if (driver_name == nullptr) return false;
  for (const char* real : {"x11", "wayland", "kmsdrm"}) {
    if (strcasecmp(driver_name, real) == 0) return true;
  }
  return false;
}

SDL_Window* open_sdl_window(const Options& options, std::optional<WindowSize> kept,
                            WindowSize* opened_size, std::string* software_gl, std::string* error) {
  set_hints();
  SDL_ClearError();  // what SDL says below is about these calls, not an earlier one's
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    *error = no_display(why_no_video());
    return nullptr;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!shows_a_window(driver)) {
    *error = no_display(std::string("SDL could only start its \"") +
                        (driver != nullptr ? driver : "unknown") +
                        "\" video driver, which shows nothing");
    SDL_Quit();
    return nullptr;
  }
  int w = 0;
  int h = 0;
  starting_size(options, kept, &w, &h);
  // The presenters draw into the window's pixels (the renderer's output size, the
  // surface's), so on a high-density screen the picture is as sharp as the screen.
  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  // Made for GL from the start, as SDL's renderer would remake it: the desktop sees
  // one window, not one that is closed and opened again a moment later. Unless that GL
  // would draw in software: SDL would make a context for the window at once, and the
  // renderer would then only give way to the software path.
  software_gl->clear();
  if (options.renderer == Renderer::kSdl) {
    *software_gl = software_gl_reason(read_software_gl_signs(driver));
    if (software_gl->empty()) flags |= SDL_WINDOW_OPENGL;
  }
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_ClearError();
  SDL_Window* window =
      SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (window == nullptr) {
    *error = no_display(std::string("cannot open a window: ") + SDL_GetError());
    SDL_Quit();
    return nullptr;
  }
  set_icon(window);
  // So that no desktop lets the player drag the window smaller than the picture.
  SDL_SetWindowMinimumSize(window, kLeastWindowW, kLeastWindowH);
  *opened_size = WindowSize{w, h};
  // A gamepad is a bonus: without SDL's controller support the mouse still plays.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  return window;
}

void close_sdl_window(SDL_Window* window) {
  SDL_SetRelativeMouseMode(SDL_FALSE);
  if (window != nullptr) SDL_DestroyWindow(window);
  SDL_Quit();
}

}  // namespace host
