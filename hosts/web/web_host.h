#pragma once
// The web host: the PC's picture in the page's canvas, drawn once for each frame the
// browser draws (the game's first frame as soon as it is drawn); the page's mouse
// (through pointer lock), touches, gamepad and keys fed to the machine by the rules
// every host shares (hosts/core/input/); the browser's clock as the platform clock.
// The game's blocking loop runs as it is: every wait hands the page back to the
// browser until the wait is over.
//
// The page's script listens to the browser's events and hands each one in through
// page_events.cpp; what it gets back says whether the game took the event. The host
// keeps the browser's keys the browser's: it takes only the keys the game acts on,
// and only while the mouse is captured.
//
// A game of the player's own waits at its first picture, its clock still, until the
// player is there (a click, a key, a touch, the gamepad): its recording then holds the
// game played, not the wait before it. A replay plays at once, and can be paused, sped
// up and run to its end.
//
// The session decides when a run ends, as for every host; the page cannot unwind the
// game, so it carries an end out by stopping where the run stands (the key test that
// opens the frame), with the machine left exactly as a headless run leaves it for its
// dump.

#include <cstdint>
#include <optional>

#include "hosts/core/input/button_latch.h"
#include "hosts/core/input/gamepad.h"
#include "hosts/core/input/key_steering.h"
#include "hosts/core/input/touch.h"
#include "hosts/core/run/replay_control.h"
#include "hosts/core/run/session.h"
#include "hosts/web/canvas_presenter.h"
#include "hosts/web/key_translation.h"
#include "hosts/web/pointer_capture.h"
#include "hosts/web/web_clock.h"
#include "platform/host.h"

namespace host {

class WebHost final : public pc::Host {
 public:
  // The page's events go to the host made last, until it is gone.
  explicit WebHost(Session& session);
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;
  static WebHost* current();

  std::optional<pc::EndReason> key_test(pc::Machine& machine) override;
  void key_wait(pc::Machine& machine) override;
  void mouse_query(pc::Machine& machine) override;
  uint64_t now_us() override { return clock_.now_us(); }
  void delay_ms(pc::Machine& machine, uint32_t ms) override;
  void idle_until_us(pc::Machine& machine, uint64_t until_us) override;
  void mode_changed(pc::Machine& machine) override;
  [[noreturn]] void end_run(pc::EndReason reason) override;

  // The game returned by itself (Esc): the credits are on the console.
  void game_over();

  // The page's events. Each returns true when the game took it, so that the browser
  // does nothing else with it.
  //
  // A key went down; `on_screen` for the page's own D and Esc buttons, which are the
  // game's whatever the mouse does; `on_page` for a key that goes to the page itself
  // (none of its buttons has the focus): the steering keys are the game's then too,
  // for a player with no mouse to click the picture with.
  bool key_down(const BrowserKey& key, bool on_screen, bool on_page);
  // A key went up; true when the game took it (a steering key).
  bool key_up(const BrowserKey& key);
  // The page lost the keyboard (the tab hidden, another window): no key is held.
  void keys_lost();
  // A mouse button went down over the canvas; true when the page should ask for the
  // pointer lock, in the same event handler.
  bool mouse_down(int dom_button);
  void mouse_up(int dom_button);
  // The mouse moved by this much (MouseEvent.movementX/Y); `over_canvas` is where it is.
  void mouse_moved(int32_t dx, int32_t dy, bool over_canvas);
  void mouse_over(bool over_canvas);
  void lock_changed(bool locked);
  // The browser would not lock the pointer (pointerlockerror).
  void lock_refused();
  enum class TouchPhase { kBegan, kMoved, kEnded, kCancelled };
  void touch(TouchPhase phase, const TouchPoint& point);
  void touch_area(double width_px, double height_px);
  void gamepad(const PadState& pad);
  void gamepad_gone();
  // The browser is about to draw a frame: the canvas gets the newest picture.
  void animation_frame();

  // A replay's controls (nothing to a game of the player's own): 0 pauses it, a speed
  // plays it at that many times the recorded one, and an infinite one plays it to its
  // end without waiting.
  void set_replay_speed(double speed);

 private:
  // The player did something the game takes: a game waiting for them goes on.
  void player_arrived();
  // Whether the game waits in this frame's delay: for the player, or a replay paused.
  bool held() const;
  void wait_while_held();
  void present();
  void show_first_frame();
  void request_end(pc::EndReason reason);
  void push_key(pc::KeyStroke stroke);
  // The mouse follows the canvas instead of the lock: the browser has none, or
  // refused it.
  void hover(bool over_canvas);
  void set_state(const char* state);
  // Every source of the driver's buttons, as they are now, into the latch.
  void note_buttons();

  Session& session_;
  pc::Machine* machine_;
  WebClock clock_;
  CanvasPresenter presenter_;
  PointerCapture capture_;
  TouchSteering touch_;
  GamepadMapping pad_;
  uint16_t pad_buttons_ = 0;
  KeySteering steering_;       // the arrows and Space
  ButtonLatch buttons_;        // the mouse's, the pad's and Space, as the game reads them
  bool buttons_read_ = false;  // this frame has read the latch
  uint16_t frame_buttons_ = 0;
  std::optional<pc::EndReason> requested_end_;  // Ctrl+Break, or ^C during a demo
  bool live_ = true;     // this frame's input comes from the page, not a demo
  bool running_ = true;  // the game is still going: the page's input is the PC's
  bool shown_picture_ = false;
  bool player_arrived_ = false;
  ReplayControl replay_;        // a replay's pause, speed and skip (the page's buttons)
  bool hovering_ = false;       // no lock: the mouse is the PC's over the canvas
  bool lock_available_ = true;  // the browser has pointer lock
  bool over_canvas_ = false;
  // Esc reaches the game without the lock: before the first click (as the hint
  // says), and after the browser took an Esc to end the lock.
  bool escape_offered_ = true;
  uint64_t presented_frame_ = ~uint64_t{0};
  uint32_t presented_colours_ = 0;
};

}  // namespace host
