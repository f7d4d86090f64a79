// The control for the window's CPU share: the least an SDL program does to show the
// game's picture. A window of the game's size, and at each refresh of mode 13h (70 a
// second) the 320 x 200 picture of a --dump, looked up in its palette and scaled into
// the window's surface by SDL's own blits, and presented whole. No game, no input but the event
// pump. bench/window_figures.py runs it beside the game under the same X server and
// judges the game's share as a ratio to this one's, which the machine's load moves
// the same way.
//   brombel_sdl_control DUMP SECONDS WIDTH HEIGHT [--dot] [--left=X]
// --dot takes the mouse in relative mode, as the game does, and draws a red dot in the
// picture that the motion moves sideways (a tenth of a pixel a count): the control
// for the time from a motion to the picture changing. --left=X puts the window X
// pixels from the screen's left edge, beside the game's.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr size_t kPictureBytes = kWidth * kHeight;
constexpr size_t kDumpBytes = kPictureBytes + 256 * 3;  // then the DAC, 6 bits a level
constexpr uint64_t kRefreshHz = 70;                     // mode 13h
// The dot: 2 x 2 pixels in the ship's red, on a row above the ship, wrapping round a
// stretch of the row.
constexpr int kDotSize = 2;
constexpr int kDotTop = 40;
constexpr int kDotLeft = 100;
constexpr int kDotTravel = 120;
constexpr uint8_t kDotColour = 4;

uint8_t dac_to_8bit(uint8_t level6) { return static_cast<uint8_t>((level6 * 255 + 31) / 63); }

int fail(const char* what) {
  std::fprintf(stderr, "brombel_sdl_control: %s: %s\n", what, SDL_GetError());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  bool dot = false;
  int left = SDL_WINDOWPOS_UNDEFINED;
  for (int i = 5; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dot") == 0) {
      dot = true;
    } else if (std::strncmp(argv[i], "--left=", 7) == 0) {
      left = std::atoi(argv[i] + 7);
    } else {
      argc = 0;
    }
  }
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: brombel_sdl_control DUMP SECONDS WIDTH HEIGHT [--dot] [--left=X]\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::vector<uint8_t> dump((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
  if (dump.size() != kDumpBytes) {
    std::fprintf(stderr, "brombel_sdl_control: %s is no dump (%zu bytes)\n", argv[1], dump.size());
    return 2;
  }
  const uint64_t refreshes = std::strtoull(argv[2], nullptr, 10) * kRefreshHz;
  const int window_width = std::atoi(argv[3]);
  const int window_height = std::atoi(argv[4]);

  // The window host's surface path: X's shared memory, not a GL texture behind it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail("SDL_Init");
  SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SCALING, "0");  // the game's hints for its mouse
  SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_MODE_WARP, "0");
  SDL_Window* window = SDL_CreateWindow("Brombel control", left, 0, window_width, window_height, 0);
  if (window == nullptr) return fail("SDL_CreateWindow");
  if (dot && SDL_SetRelativeMouseMode(SDL_TRUE) != 0) return fail("SDL_SetRelativeMouseMode");
  SDL_Surface* picture =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 8, SDL_PIXELFORMAT_INDEX8);
  if (picture == nullptr) return fail("SDL_CreateRGBSurfaceWithFormat");
  SDL_Color colours[256];
  for (int i = 0; i < 256; ++i) {
    const uint8_t* dac = &dump[kPictureBytes + 3 * i];
    colours[i] = {dac_to_8bit(dac[0]), dac_to_8bit(dac[1]), dac_to_8bit(dac[2]), 255};
  }
  SDL_SetPaletteColors(picture->format->palette, colours, 0, 256);
  for (int y = 0; y < kHeight; ++y) {
    SDL_memcpy(static_cast<uint8_t*>(picture->pixels) + y * picture->pitch, &dump[y * kWidth],
               kWidth);
  }

  // SDL scales only between surfaces of one format: the palette is looked up into a
  // 320 x 200 surface of the window's format first, every refresh, as the game's
  // picture would need.
  SDL_Surface* screen = SDL_GetWindowSurface(window);
  if (screen == nullptr) return fail("SDL_GetWindowSurface");
  SDL_Surface* true_colour =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, screen->format->format);
  if (true_colour == nullptr) return fail("SDL_CreateRGBSurfaceWithFormat");

  const uint64_t ticks_per_s = SDL_GetPerformanceFrequency();
  const uint64_t start = SDL_GetPerformanceCounter();
  const std::vector<uint8_t> shown(dump.begin(), dump.begin() + kPictureBytes);
  int motion_x = 0;  // counts
  int dot_x = -1;    // where the dot is drawn, in picture pixels
  for (uint64_t refresh = 1; refresh <= refreshes; ++refresh) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_MOUSEMOTION) motion_x += event.motion.xrel;
    }
    if (dot) {
      int x = kDotLeft + ((motion_x / 10) % kDotTravel + kDotTravel) % kDotTravel;
      if (x != dot_x) {
        auto* pixels = static_cast<uint8_t*>(picture->pixels);
        for (int y = kDotTop; y < kDotTop + kDotSize; ++y) {
          uint8_t* row = pixels + y * picture->pitch;
          if (dot_x >= 0) SDL_memcpy(row + dot_x, &shown[y * kWidth + dot_x], kDotSize);
          SDL_memset(row + x, kDotColour, kDotSize);
        }
        dot_x = x;
      }
    }
    screen = SDL_GetWindowSurface(window);
    if (screen == nullptr) return fail("SDL_GetWindowSurface");
    if (SDL_BlitSurface(picture, nullptr, true_colour, nullptr) != 0) {
      return fail("SDL_BlitSurface");
    }
    if (SDL_BlitScaled(true_colour, nullptr, screen, nullptr) != 0) return fail("SDL_BlitScaled");
    if (SDL_UpdateWindowSurface(window) != 0) return fail("SDL_UpdateWindowSurface");
    // Sleep to the next refresh, on the clock from the start: no drift, no spin.
    const uint64_t due = start + refresh * ticks_per_s / kRefreshHz;
    const uint64_t now = SDL_GetPerformanceCounter();
    if (due > now) SDL_Delay(static_cast<uint32_t>((due - now) * 1000 / ticks_per_s));
  }
  SDL_FreeSurface(true_colour);
  SDL_FreeSurface(picture);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
