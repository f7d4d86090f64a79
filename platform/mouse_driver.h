#pragma once
// The int 33h mouse driver as the game uses it: motion counters in mickeys that
// function 0Bh hands out and clears, and the button state that function 03h reports
// together with a pointer position.

#include <cstdint>

namespace pc {

inline constexpr uint16_t kLeftButton = 1;  // bit 0; bit 1 right, bit 2 middle
inline constexpr uint16_t kRightButton = 2;
inline constexpr uint16_t kMiddleButton = 4;

class MouseDriver {
 public:
  // The driver's virtual screen in mode 13h: x 0..639, y 0..199.
  static constexpr int kMaxX = 639;
  static constexpr int kMaxY = 199;

  // Mickeys per 100 device counts; the remainder is kept so that
  // slow motion adds up instead of vanishing.
  void set_sensitivity_percent(int percent) { sensitivity_percent_ = percent; }
  int sensitivity_percent() const { return sensitivity_percent_; }

  // Raw relative counts from the device, positive to the right and downwards.
  void add_motion(int32_t dx, int32_t dy);
  // A demo states the counts the game read: they replace whatever was counted.
  void set_motion(int16_t dx, int16_t dy);
  void set_buttons(uint16_t buttons) { buttons_ = buttons; }

  // Function 0Bh: the counts since the previous call, then zero.
  void read_motion(int16_t* dx, int16_t* dy);
  // Function 03h: buttons and position as they are now.
  uint16_t buttons() const { return buttons_; }
  uint16_t x() const { return static_cast<uint16_t>(x_); }
  uint16_t y() const { return static_cast<uint16_t>(y_); }

 private:
  int32_t scale(int32_t raw, int32_t* remainder) const;

  int sensitivity_percent_ = 100;
  int32_t mickeys_x_ = 0;
  int32_t mickeys_y_ = 0;
  int32_t remainder_x_ = 0;  // in hundredths of a mickey
  int32_t remainder_y_ = 0;
  uint16_t buttons_ = 0;
  int32_t x_ = (kMaxX + 1) / 2;
  int32_t y_ = (kMaxY + 1) / 2;
};

}  // namespace pc
