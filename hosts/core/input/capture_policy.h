#pragma once
// Whether the player's mouse is the PC's. The PC's mouse is a captured one: the host's
// pointer is hidden and held (SDL's relative mode, the browser's pointer lock), its
// motion goes to the mouse driver, its buttons are the driver's buttons. The rules:
//
//   - A click on the picture while the mouse is not captured captures it, and that
//     click is not the game's: its button counts only after it has gone up once.
//   - The click that brought the window back into focus is not the game's either (a
//     press within kFocusClickMs of focus_gained), even where the focus alone already
//     captured the mouse.
//   - Losing the focus, or the release chord (Ctrl+F10), releases the mouse; so does
//     the system taking its capture away (Esc ends a pointer lock).
//   - While released the driver sees no button down, and a button held when the
//     mouse was released counts again only after a fresh press.
//
// The policy is pure state: it says which change the host should carry out, and the
// host tells it what the system did. Buttons are the driver's bits (pc::kLeftButton,
// pc::kRightButton, pc::kMiddleButton from platform/mouse_driver.h; 0 for a button the
// driver does not have). Times are the host's event times in milliseconds; only their
// differences matter, and they may wrap.

#include <cstdint>

namespace host {

class CapturePolicy {
 public:
  enum class Change {
    kNone,
    kCapture,  // take the mouse: the window sets relative mode, the page asks for the lock
    kRelease,  // give the mouse back
  };

  // How the host's system answers a capture.
  enum class Grant {
    kImmediate,  // the capture happens as the host carries it out (SDL's relative mode)
    kAsked,      // the host asks; the system grants, refuses or later takes it away
                 // (pointer lock), and says so through system_capture_changed or
                 // capture_refused
  };

  // A press this soon after the window gained focus is the click that focused it.
  static constexpr uint32_t kFocusClickMs = 100;

  explicit CapturePolicy(Grant grant) : grant_(grant) {}

  // The window gained the keyboard focus: the mouse is captured with it.
  Change focus_gained(uint32_t time_ms);
  // The window lost the focus, or the player pressed the release chord.
  Change focus_lost();
  Change release_requested();

  // A button of the host's mouse went down or up over the picture.
  Change button_down(uint16_t button, uint32_t time_ms);
  void button_up(uint16_t button);

  // The system granted the capture (true; kAsked only) or took it away (false).
  void system_capture_changed(bool captured);
  // kAsked: the system would not capture the mouse. The next click asks again.
  void capture_refused();

  bool captured() const { return captured_; }
  // A capture was asked for and the system has not answered yet.
  bool asking() const { return asking_; }
  // The last answer was a refusal, and no capture has been asked for since.
  bool refused() const { return refused_; }
  // The driver's button bits as the game should see them: none while released.
  uint16_t buttons() const { return captured_ ? buttons_ : 0; }

 private:
  Change capture();
  Change release();

  Grant grant_;
  bool captured_ = false;
  bool asking_ = false;
  bool refused_ = false;
  uint16_t buttons_ = 0;
  uint16_t swallowed_ = 0;  // buttons whose press captured the mouse, until they go up
  bool focus_click_possible_ = false;
  uint32_t focus_gained_ms_ = 0;
};

}  // namespace host
