/*
 * Turns raw logo bytes into a checked bitmap, then into the RGBA pixels of a square icon. The
 * drawing first asks for a layout, then walks the icon's pixels and looks up for each the logo
 * pixel that covers it. No state is kept between calls; failures come back as an empty optional or
 * an empty vector.
 */
#include "tools/icon_art.h"

#include <algorithm>

namespace icon {

std::optional<Bitmap> parse_raw_bitmap(std::string_view bytes, std::string* error) {
  if (bytes.size() < 2) {
    *error = "no width and height bytes";
    return std::nullopt;
  }
  Bitmap bitmap;
  // Through uint8_t because char may be signed: a width byte of 200 would otherwise become -56.
  bitmap.width = static_cast<uint8_t>(bytes[0]);
  bitmap.height = static_cast<uint8_t>(bytes[1]);
  size_t pixels = static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height);
  if (pixels == 0) {
    *error = "the picture is empty (" + std::to_string(bitmap.width) + " x " +
             std::to_string(bitmap.height) + ")";
    return std::nullopt;
  }
  // The length must match exactly, since draw_icon indexes the pixels by width and height without
  // checking again.
  if (bytes.size() != 2 + pixels) {
    *error = std::to_string(bytes.size() - 2) + " pixel bytes where " +
             std::to_string(bitmap.width) + " x " + std::to_string(bitmap.height) + " needs " +
             std::to_string(pixels);
    return std::nullopt;
  }
  bitmap.pixels.assign(bytes.begin() + 2, bytes.end());
  return bitmap;
}

std::optional<Layout> layout_for(int size, int logo_width, int logo_height) {
  // A logo wider than the icon is accepted, as columns can be cut; rows never are.
  if (size < 1 || logo_width < 1 || logo_height < 1 || logo_height > size) return std::nullopt;
  Layout layout;
  // size / logo_width, rounded half up.
  layout.scale = std::max(1, (2 * size + logo_width) / (2 * logo_width));
  // The height is at most size here, so this quotient is at least 1 and the scale can't drop to 0
  // before the division below.
  layout.scale = std::min(layout.scale, size / logo_height);
  // A 40 x 10 logo at size 64 gets scale 168 / 80 = 2, columns 32, first_column 8, left 0 and top
  // 22.
  layout.columns = std::min(logo_width, size / layout.scale);
  layout.first_column = logo_width - layout.columns;
  layout.left = (size - layout.columns * layout.scale) / 2;
  layout.top = (size - logo_height * layout.scale) / 2;
  return layout;
}

std::vector<uint8_t> draw_icon(const Bitmap& logo, const pc::RgbPalette& palette, int size) {
  std::optional<Layout> layout = layout_for(size, logo.width, logo.height);
  if (!layout.has_value()) return {};
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Stays 0 for the margins and for transparent logo pixels alike.
      uint8_t index = 0;
      bool on_logo = x >= layout->left && x < layout->left + layout->columns * layout->scale &&
                     y >= layout->top && y < layout->top + logo.height * layout->scale;
      if (on_logo) {
        // Division repeats each column scale times: with first_column 8, left 0 and scale 2, x = 4
        // and x = 5 both give column 10.
        int column = layout->first_column + (x - layout->left) / layout->scale;
        int row = (y - layout->top) / layout->scale;
        uint8_t pixel = logo.pixels[static_cast<size_t>(row * logo.width + column)];
        if (pixel != kTransparent) index = pixel;
      }
      const pc::Rgb& colour = palette[index];
      size_t at = (static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4;
      rgba[at] = colour.red;
      rgba[at + 1] = colour.green;
      rgba[at + 2] = colour.blue;
      rgba[at + 3] = 255;
    }
  }
  return rgba;
}

}  // namespace icon
