#pragma once
// A window on SDL's dummy video driver, whose window surface is plain memory: what a
// presenter draws there can be read back exactly. `render_driver` names the renderer
// SDL is to use for it where a test draws through one ("software"), else SDL's own.

#include <SDL.h>

namespace test {

class DummyWindow {
 public:
  DummyWindow(int w, int h, const char* render_driver = nullptr, Uint32 flags = 0) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (render_driver != nullptr) {
      SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, render_driver, SDL_HINT_OVERRIDE);
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    window_ = SDL_CreateWindow("test", 0, 0, w, h, flags);
  }
  ~DummyWindow() {
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  DummyWindow(const DummyWindow&) = delete;
  DummyWindow& operator=(const DummyWindow&) = delete;
  SDL_Window* get() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
};

}  // namespace test
