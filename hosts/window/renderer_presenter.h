#pragma once
// The renderer path: SDL's default renderer, drawing with whatever it has: a streaming
// texture, scaled on the GPU where there is one.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "hosts/window/presenter.h"

namespace host {

// For `window`, or null with SDL's error left set.
std::unique_ptr<Presenter> make_renderer_presenter(SDL_Window* window, bool square_pixels);

// Why the renderer SDL made for `window` draws on the CPU ("opengl on llvmpipe ..."),
// or empty where it does not (or there is none).
std::string why_renderer_draws_in_software(SDL_Window* window);

// Whether a renderer of SDL's draws on the CPU: SDL's own software renderer, or a GL
// one on a software rasteriser (Mesa's llvmpipe, softpipe or swrast: Xvfb and many
// virtual machines). `gl_renderer` is GL_RENDERER's string, or null.
bool renders_in_software(const char* renderer_name, uint32_t renderer_flags,
                         const char* gl_renderer);

}  // namespace host
