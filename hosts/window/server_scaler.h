#pragma once
// The display server scaling the picture itself. Where the window's scaling is
// nearest neighbour alone (NearestBlocks: the size the window opens at among them),
// only the 320 x 200 picture's changed pixels are drawn here and sent, and the server
// copies each into its block of the window: a present writes a tenth of the memory it
// would write scaling the picture here.

#include <SDL.h>

#include <span>

#include "hosts/window/letterbox.h"
#include "hosts/window/nearest_blocks.h"

namespace host {

class ServerScaler {
 public:
  virtual ~ServerScaler() = default;
  // The window's size now.
  virtual void window_size(int* w, int* h) = 0;
  // Readies the scaling of a source_w x source_h picture into `blocks`' target; false
  // where the server cannot, or would not draw exactly those blocks (it is tried
  // once, here, against them).
  virtual bool plan(const NearestBlocks& blocks, int source_w, int source_h) = 0;
  // The picture's own pixels to draw in (the window's format), once the server has
  // read those last sent; null without a plan.
  virtual SDL_Surface* picture() = 0;
  // Sends the rectangle `source` of the picture, and has the window's rectangles
  // `covering` (blocks.covering() of stretches inside it) drawn from it; sends what
  // fill_black() asked for in any case.
  virtual void send(const PixelRect& source, std::span<const PixelRect> covering) = 0;
  // Makes rectangles of the window black (sent with the next send or fill).
  virtual void fill_black(std::span<const PixelRect> rects) = 0;
};

}  // namespace host
