// The window host: the PC's picture in an SDL window on the 70 Hz grid, the
// desktop's mouse and keyboard fed to the machine whenever it looks at them.
#include "hosts/window/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "hosts/core/config/window_state.h"
#include "hosts/core/input/button_latch.h"
#include "hosts/core/input/key_steering.h"
#include "hosts/core/run/replay_control.h"
#include "hosts/core/run/signals.h"
#include "hosts/window/choose_presenter.h"
#include "hosts/window/display_loss.h"
#include "hosts/window/frame_stats.h"
#include "hosts/window/gamepad_reader.h"
#include "hosts/window/host_clock.h"
#include "hosts/window/key_translation.h"
#include "hosts/window/mouse_capture.h"
#include "hosts/window/presenter.h"
#include "hosts/window/refresh_pacer.h"
#include "hosts/window/screenshot_file.h"
#include "hosts/window/sdl_display.h"
#include "hosts/window/signal_watch.h"
#include "hosts/window/x11/pending_events.h"
#include "hosts/window/x11/x_handlers.h"
#include "platform/machine.h"

namespace host {

namespace {

constexpr uint64_t kUsPerMs = 1'000;
// The game looks at the desktop's input at the top of each frame (the key test), and
// the events are taken in there. A mouse query within this long of the last intake
// finds nothing new (the game's two come microseconds after its key test).
constexpr uint64_t kPumpIntervalUs = kUsPerMs;
// A wait (the frame's delay, the retrace polls) takes the events in only when the game
// has not reached a key test for this long, two frames' worth: the desktop is still
// heard in a long wait, and the waits between frames cost no intake at all.
constexpr uint64_t kStalePumpUs = 20 * kUsPerMs;
// How many events one call takes off SDL's queue.
constexpr int kEventBatch = 32;
// With nothing come from the desktop, SDL's own rounds (a gamepad plugged in, keeping
// the screen saver off) still run this often.
constexpr uint64_t kQuietPumpUs = 100 * kUsPerMs;

// What ends a run from inside a call into the display's library, and the process-wide
// handlers that hear of it: taken before the presenter first speaks to the display,
// given back after the window has gone.
struct InsideEnds {
  DisplayLoss loss;
  XHandlers x_handlers{&loss};
  SignalWatch signal_watch{loss};
};

class WindowHost final : public pc::Host, private RefreshPacer::Hooks {
 public:
  WindowHost(std::unique_ptr<InsideEnds> ends, Session& session, SDL_Window* window,
             std::unique_ptr<Presenter> presenter, std::unique_ptr<FrameStats> stats,
             const Options& options, WindowSize opened_size, std::string state_path)
      : ends_(std::move(ends)),
        session_(session),
        window_(window),
        presenter_(std::move(presenter)),
        stats_(std::move(stats)),
        screenshot_dir_(options.screenshot_dir),
        state_path_(std::move(state_path)),
        scale_(options.scale),
        windowed_size_(opened_size) {
    live_ = !session_.playing();
    title_ = SDL_GetWindowTitle(window_);
    note_windowed_size();
    opened_size_ = windowed_size_;
    SDL_StartTextInput();
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0) {
      apply_capture_change(mouse_.focus_gained(SDL_GetTicks()));
    }
  }

  ~WindowHost() override {
    SignalWatch::DisplayCall call(ends_->signal_watch);
    if (stats_ != nullptr) {
      std::string summary = stats_->summary();
      if (!summary.empty()) std::fprintf(stderr, "brombel: %s\n", summary.c_str());
      const std::string scaling = presenter_->scaling();
      if (!scaling.empty()) std::fprintf(stderr, "brombel: the last picture %s\n", scaling.c_str());
    }
    presenter_.reset();  // the renderer goes before its window
    gamepad_.reset();    // the pad goes before SDL does
    close_sdl_window(window_);
    keep_resized_size();
  }

  std::optional<pc::EndReason> key_test(pc::Machine& machine) override {
    if (stats_ != nullptr) stats_->key_test(clock_.now_us());
    machine_ = &machine;
    FrameDecision decision = session_.begin_frame(machine, requested_end_);
    live_ = decision.live_input;
    buttons_read_ = false;
    if (decision.end.has_value()) return decision.end;
    pump_events_now();
    pacer_.present_if_due(*this);  // a refresh that came between the last wait and now
    return std::nullopt;
  }

  void key_wait(pc::Machine& machine) override {
    machine_ = &machine;
    if (!live_) return;  // a demo's frame reads what it recorded, waiting or not
    for (;;) {
      pump_events_now();
      if (machine.keyboard.waiting() || requested_end_.has_value()) return;
      if (std::optional<pc::EndReason> reason = take_signal()) {
        request_end(*reason);
        return;
      }
      present_or_wait_for_an_event();
    }
  }

  void mouse_query(pc::Machine& machine) override {
    machine_ = &machine;
    if (clock_.now_us() - pumped_us_ >= kPumpIntervalUs) pump_events_now();
    read_gamepad(gamepad_state());
    if (!live_) return;
    KeyMotion keys = steering_.take_motion(clock_.now_us());
    if (keys.dx != 0 || keys.dy != 0) machine.mouse.add_motion(keys.dx, keys.dy);
    // The frame's two readings (motion, then buttons) come microseconds apart: the
    // buttons are read from the latch once a frame, so that a tap it holds is not
    // spent on the first of them.
    if (!buttons_read_) {
      buttons_read_ = true;
      note_buttons();
      frame_buttons_ = buttons_.read();
    }
    machine.mouse.set_buttons(frame_buttons_);
  }

  uint64_t now_us() override { return clock_.now_us(); }

  // The game's delay() comes right after it has drawn its frame, and nothing it shows
  // changes until the delay is over: the refresh due within it is shown at once.
  // In a replay the player's keys set how long it lasts (replay_control.h).
  void delay_ms(pc::Machine& machine, uint32_t ms) override {
    machine_ = &machine;
    uint64_t wait_us = static_cast<uint64_t>(ms) * kUsPerMs;
    if (!live_) {
      wait_while_paused();
      if (replay_.skipping()) return;  // as fast as the machine runs it, shown on the grid
      wait_us = replay_.delay_us(ms);
    }
    pacer_.wait_after_drawing(clock_.now_us() + wait_us, *this);
    warm_frame_buffer(machine);
  }

  void idle_until_us(pc::Machine& machine, uint64_t until_us) override {
    machine_ = &machine;
    pacer_.wait_until(until_us, *this);
  }

 private:
  // After the wait the frame buffer has left the processor's caches, and the next frame
  // erases and draws its stars all over it: a store that misses waits for its line,
  // and a few hundred of them, one after another, cost more than asking for all 64 KB
  // at once, which memory streams.
  static void warm_frame_buffer(const pc::Machine& machine) {
    constexpr size_t kCacheLineBytes = 64;
    for (size_t at = 0; at < machine.vga_memory.size(); at += kCacheLineBytes) {
      __builtin_prefetch(machine.vga_memory.data() + at, 1);
    }
  }

  // The refresh due now, or else the desktop's next event (or the next refresh's
  // deadline): a wait that sleeps, whatever it waits for.
  void present_or_wait_for_an_event() {
    if (pacer_.present_if_due(*this)) return;
    uint64_t now_us = clock_.now_us();
    uint64_t wait_us = pacer_.next_deadline_us() - now_us;
    auto timeout_ms = static_cast<int>((wait_us + kUsPerMs - 1) / kUsPerMs);
    SDL_Event event;
    int got = 0;
    {
      SignalWatch::DisplayCall call(ends_->signal_watch);
      got = SDL_WaitEventTimeout(&event, timeout_ms);
    }
    if (got == 1) handle_event(event);
  }

  // A paused replay holds the game in its delay, the picture still shown on the grid,
  // until the player goes on or an end comes. The title says so once it is held, the
  // frame it holds on the screen: a key taken during a frame's wait pauses the next.
  void wait_while_paused() {
    if (!replay_.paused()) return;
    {
      SignalWatch::DisplayCall call(ends_->signal_watch);
      presenter_->present(*machine_);
    }
    show_replay_state();
    while (replay_.paused() && !requested_end_.has_value()) {
      if (std::optional<pc::EndReason> reason = take_signal()) {
        request_end(*reason);
        return;
      }
      present_or_wait_for_an_event();
    }
  }

  // RefreshPacer::Hooks
  void sleep_until_us(uint64_t deadline_us) override { clock_.sleep_until_us(deadline_us); }
  // Events come at the desktop's pace and matter when the game looks: an intake in
  // every wait would find next to nothing, each a round of calls into the display's
  // library (and a read of its socket) all the same.
  void pump_events() override {
    if (clock_.now_us() - pumped_us_ >= kStalePumpUs) pump_events_now();
  }
  // One pump, then SDL's queue emptied without another: SDL_PollEvent pumps at every
  // call, once more for each event taken. No pump at all while the desktop has sent
  // nothing (and no gamepad is read through SDL's), but for SDL's own quiet rounds;
  // what SDL queued itself (window events of our own calls) is taken all the same.
  void pump_events_now() {
    uint64_t now_us = clock_.now_us();
    pumped_us_ = now_us;
    if (pending_events_.maybe() || gamepad_->connected() ||
        now_us - sdl_pumped_us_ >= kQuietPumpUs) {
      sdl_pumped_us_ = now_us;
      SignalWatch::DisplayCall call(ends_->signal_watch);
      SDL_PumpEvents();
    }
    SDL_Event events[kEventBatch];
    int taken;
    while ((taken = SDL_PeepEvents(events, kEventBatch, SDL_GETEVENT, SDL_FIRSTEVENT,
                                   SDL_LASTEVENT)) > 0) {
      for (int i = 0; i < taken; ++i) handle_event(events[i]);
    }
  }
  void present() override {
    if (machine_ == nullptr) return;
    {
      SignalWatch::DisplayCall call(ends_->signal_watch);
      presenter_->present(*machine_);
    }
    if (stats_ != nullptr && stats_->presented(clock_.now_us())) report_first_picture();
    session_.present(pacer_.next_refresh(), *machine_);
  }

  // With --frame-stats, said the moment it happens, so that whoever started the
  // program can time it too.
  static void report_first_picture() {
    if (std::optional<uint64_t> age_us = process_age_us()) {
      std::fprintf(stderr, "brombel: first picture %.0f ms after the process started\n",
                   static_cast<double>(*age_us) / kUsPerMs);
    }
  }

  void handle_event(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        ends_->loss.end_run_if_compositor_is_lost(window_);
        request_end(pc::EndReason::kWindowClosed);
        break;
      case SDL_WINDOWEVENT:
        handle_window_event(event.window);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
      case SDL_TEXTINPUT:
        handle_keys(keys_.translate(event));
        break;
      case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID && mouse_.captured() && live_) {
          machine_->mouse.add_motion(event.motion.xrel, event.motion.yrel);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.which != SDL_TOUCH_MOUSEID) {
          apply_capture_change(mouse_.button_down(event.button.button, event.button.timestamp));
          note_buttons();
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID) {
          mouse_.button_up(event.button.button);
          note_buttons();
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        // Each press as it came, so that one let go before the next reading still counts.
        if (gamepad_->plays(event.cbutton)) {
          read_gamepad(gamepad_state(GamepadReader::with_button(gamepad_->state(), event.cbutton)));
        }
        break;
      case SDL_RENDER_DEVICE_RESET:
        presenter_->device_reset();
        break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
        if (gamepad_->handle_event(event)) pad_mapping_.reset();
        break;
      default:
        break;
    }
  }

  void handle_window_event(const SDL_WindowEvent& window_event) {
    switch (window_event.event) {
      case SDL_WINDOWEVENT_CLOSE:
        request_end(pc::EndReason::kWindowClosed);
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        apply_capture_change(mouse_.focus_gained(window_event.timestamp));
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        apply_capture_change(mouse_.focus_lost());
        keys_.reset();
        steering_.release_all(clock_.now_us());
        note_buttons();
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        note_windowed_size();
        presenter_->window_changed();
        break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
        presenter_->window_changed();  // the next present shows all of the picture
        break;
      default:
        break;
    }
  }

  void handle_keys(const KeyResult& result) {
    if (result.steering.has_value() && live_) {
      uint64_t now_us = clock_.now_us();
      if (result.steering->held) {
        steering_.press(result.steering->key, now_us);
      } else {
        steering_.release(result.steering->key, now_us);
      }
      note_buttons();
    }
    if (result.pressed.has_value() && session_.playing() && replay_.key_down(*result.pressed) &&
        !replay_.paused()) {
      show_replay_state();  // a pause says so when it holds the game (wait_while_paused)
    }
    switch (result.command) {
      case HostCommand::kNone:
        break;
      case HostCommand::kScreenshot:
        save_screenshot_and_report(*machine_, screenshot_dir_);
        break;
      case HostCommand::kToggleFullscreen: {
        bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        break;
      }
      case HostCommand::kReleaseMouse:
        apply_capture_change(mouse_.release_requested());
        break;
      case HostCommand::kBreak:
        request_end(pc::EndReason::kBreak);
        break;
    }
    for (const pc::KeyStroke& stroke : result.strokes()) {
      if (live_) {
        machine_->keyboard.push(stroke);
      } else if (stroke.character == pc::key::kCtrlC) {
        // A demo gets no keys, but ^C still stops it, as it would stop the game.
        request_end(pc::EndReason::kBreak);
      }
    }
  }

  // The pad as the game may have it: only while the window has the focus, as with the
  // keyboard: a pad in a hand that is busy elsewhere on the desktop plays no game.
  PadState gamepad_state() { return gamepad_state(gamepad_->state()); }
  PadState gamepad_state(const PadState& state) {
    bool focused = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    return focused ? state : PadState{};
  }

  // The pad's stick as mouse motion, X and Start as keys, now; its buttons to the latch.
  void read_gamepad(const PadState& state) {
    if (!gamepad_->connected()) {
      pad_buttons_ = 0;
      return;
    }
    PadInput input = pad_mapping_.read(state, clock_.now_us());
    pad_buttons_ = live_ ? input.buttons : 0;
    note_buttons();
    if (!live_) return;
    if (input.dx != 0 || input.dy != 0) machine_->mouse.add_motion(input.dx, input.dy);
    for (const pc::KeyStroke& stroke : input.strokes()) machine_->keyboard.push(stroke);
  }

  // Every source of the driver's buttons, as they are now, into the latch the game's
  // readings come from.
  void note_buttons() { buttons_.set(mouse_.buttons() | steering_.buttons() | pad_buttons_); }

  // The replay's state in the title, where a player looks for it.
  void show_replay_state() {
    std::string title = title_;
    std::string_view state = replay_.state();
    if (!state.empty()) title += " (replay " + std::string(state) + ")";
    SDL_SetWindowTitle(window_, title.c_str());
  }

  // The window's size out of fullscreen. Going fullscreen and back changes it only for
  // a moment (the desktop gives the old size back), so only the size at the end, held
  // against the one it opened at, says whether the player resized it.
  void note_windowed_size() {
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) return;
    SDL_GetWindowSize(window_, &windowed_size_.w, &windowed_size_.h);
  }

  // The size to open at next time, with the scale it was left at: only when the
  // player resized the window, so that an edit of the scale in the settings is never
  // put aside by a size the game chose itself.
  void keep_resized_size() {
    if (windowed_size_ == opened_size_ || state_path_.empty()) return;
    std::string error;
    if (!keep_window_size(state_path_, windowed_size_, scale_, &error)) {
      std::fprintf(stderr, "brombel: %s\n", error.c_str());
    }
  }

  void apply_capture_change(MouseCapture::Change change) {
    if (change == MouseCapture::Change::kCapture) {
      // Where relative mode is missing, a grab at least keeps the pointer in the window.
      if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0) SDL_SetWindowGrab(window_, SDL_TRUE);
    } else if (change == MouseCapture::Change::kRelease) {
      SDL_SetRelativeMouseMode(SDL_FALSE);
      SDL_SetWindowGrab(window_, SDL_FALSE);
    }
  }

  // The first end asked for stands until the next key test acts on it.
  void request_end(pc::EndReason reason) {
    if (!requested_end_.has_value()) requested_end_ = reason;
  }

  std::unique_ptr<InsideEnds> ends_;  // first made, last gone
  Session& session_;
  SDL_Window* window_;
  std::unique_ptr<Presenter> presenter_;
  std::unique_ptr<FrameStats> stats_;  // null without --frame-stats
  pc::Machine* machine_ = &pc::machine();
  HostClock clock_;
  RefreshPacer pacer_;
  KeyTranslator keys_;
  MouseCapture mouse_;
  std::unique_ptr<GamepadReader> gamepad_ = std::make_unique<GamepadReader>();
  GamepadMapping pad_mapping_;
  uint16_t pad_buttons_ = 0;   // the pad's buttons as the driver's
  KeySteering steering_;       // the arrows and Space
  ButtonLatch buttons_;        // every source's buttons, as the game reads them
  bool buttons_read_ = false;  // this frame has read the latch
  uint16_t frame_buttons_ = 0;
  ReplayControl replay_;                       // a replay's pause, speed and skip
  std::string title_;                          // the window's own title
  std::optional<std::string> screenshot_dir_;  // --screenshot-dir, else the pictures folder
  std::string state_path_;                     // where the window's size is kept; "" for nowhere
  int scale_;                                  // the scale in force this run
  WindowSize windowed_size_;                   // the last one out of fullscreen
  WindowSize opened_size_;                     // the one it opened at
  bool live_ = true;  // this frame's input comes from the desktop, not a demo
  std::optional<pc::EndReason> requested_end_;  // the window closed, Ctrl+Break
  PendingEvents pending_events_{window_};
  // When the events were last taken in, and when SDL last pumped.
  uint64_t pumped_us_ = 0;
  uint64_t sdl_pumped_us_ = 0;
};

}  // namespace

std::unique_ptr<pc::Host> open_window_host(const Options& options, Session& session,
                                           std::string* error) {
  std::string state_path = window_state_path();
  std::string complaint;
  std::optional<WindowSize> kept = kept_window_size(state_path, options.scale, &complaint);
  WindowSize opened_size;
  std::string software_gl;
  SDL_Window* window = open_sdl_window(options, kept, &opened_size, &software_gl, error);
  if (window == nullptr) return nullptr;
  // Said only once there is a window for it to be about.
  if (!complaint.empty()) std::fprintf(stderr, "brombel: %s\n", complaint.c_str());
  auto ends = std::make_unique<InsideEnds>();
  std::unique_ptr<Presenter> presenter =
      choose_presenter(options.renderer, window, options.square_pixels, software_gl, error);
  if (presenter == nullptr) {
    close_sdl_window(window);
    return nullptr;
  }
  std::unique_ptr<FrameStats> stats;
  if (options.frame_stats) {
    // Room for every frame of a --frames run, and for 20 minutes of any other.
    constexpr uint64_t kMaxKeptFrames = 120'000;
    uint64_t frames = std::min(options.frames.value_or(kMaxKeptFrames), kMaxKeptFrames);
    stats = std::make_unique<FrameStats>(static_cast<size_t>(frames) + 1);
  }
  return std::make_unique<WindowHost>(std::move(ends), session, window, std::move(presenter),
                                      std::move(stats), options, opened_size,
                                      std::move(state_path));
}

}  // namespace host
