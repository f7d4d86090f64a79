#pragma once
// The web host: the PC's picture in the page's canvas on the 70 Hz grid, the page's
// mouse (through pointer lock) and keyboard fed to the machine as the browser reports
// them, the browser's clock as the platform clock. The game's blocking loop runs as it
// is: every wait hands the page back to the browser until the wait is over.
//
// The host never unwinds the game: a run the page cuts short (a frame budget, the end
// of a demo, Ctrl+C) stops at the key test that opens the frame, with the machine left
// exactly as a headless run leaves it for its dump.

#include <emscripten/html5.h>

#include <cstdint>
#include <optional>

#include "hosts/common/demo.h"
#include "hosts/common/session.h"
#include "hosts/web/canvas_presenter.h"
#include "hosts/web/demo_tape.h"
#include "hosts/web/pointer_capture.h"
#include "hosts/web/refresh_grid.h"
#include "hosts/web/web_clock.h"
#include "platform/host.h"

namespace host {

class WebHost final : public pc::Host {
 public:
  // `playback` is the demo the session plays, `tape` the recording to keep; either may
  // be null, and both outlive the host.
  WebHost(Session& session, std::optional<uint64_t> frame_limit, const Demo* playback,
          DemoTape* tape);
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  void key_test(pc::Machine& machine) override;
  void key_wait(pc::Machine& machine) override;
  void mouse_query(pc::Machine& machine) override;
  uint64_t now_us() override { return clock_.now_us(); }
  void delay_ms(pc::Machine& machine, uint32_t ms) override;
  void idle_until_us(pc::Machine& machine, uint64_t until_us) override;
  void mode_changed(pc::Machine& machine) override;

  // The game returned by itself (Esc): the credits are on the console.
  void game_over(pc::Machine& machine);

 private:
  static EM_BOOL on_key_down(int type, const EmscriptenKeyboardEvent* event, void* self);
  static EM_BOOL on_mouse_down(int type, const EmscriptenMouseEvent* event, void* self);
  static EM_BOOL on_mouse_up(int type, const EmscriptenMouseEvent* event, void* self);
  static EM_BOOL on_mouse_move(int type, const EmscriptenMouseEvent* event, void* self);
  static EM_BOOL on_lock_change(int type, const EmscriptenPointerlockChangeEvent* event,
                                void* self);
  static EM_BOOL on_lock_error(int type, const void* reserved, void* self);

  void wait_until(uint64_t until_us);
  void record(const pc::Machine& machine);
  void present_now();
  // Ends the run where it stands and never returns: the page keeps the last picture.
  [[noreturn]] void stop(pc::Machine& machine, const char* state);
  // What DOS does with a break at the key test: the frame is counted, the buffer
  // emptied, and the program ends.
  [[noreturn]] void stop_by_break(pc::Machine& machine);

  Session& session_;
  std::optional<uint64_t> frame_limit_;
  const Demo* playback_;
  DemoTape* tape_;
  pc::Machine* machine_;
  WebClock clock_;
  RefreshGrid grid_;
  CanvasPresenter presenter_;
  PointerCapture capture_;
  bool live_ = true;     // this frame's input comes from the page, not a demo
  bool running_ = true;  // the game is still going: the page's input is the PC's
  bool shown_picture_ = false;
  bool break_requested_ = false;
};

}  // namespace host
