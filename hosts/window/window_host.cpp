// The window host: the PC's picture in an SDL window on the 70 Hz grid, the
// desktop's mouse and keyboard fed to the machine whenever it looks at them.
#include "hosts/window/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "hosts/window/frame_pacer.h"
#include "hosts/window/frame_stats.h"
#include "hosts/window/host_clock.h"
#include "hosts/window/key_translation.h"
#include "hosts/window/mouse_capture.h"
#include "hosts/window/presenter.h"
#include "hosts/window/screenshot_file.h"
#include "hosts/window/sdl_display.h"
#include "platform/machine.h"

namespace host {

namespace {

constexpr int64_t kNsPerUs = 1'000;
constexpr int64_t kNsPerMs = 1'000'000;
constexpr int64_t kPumpIntervalNs = kNsPerMs;

class WindowHost final : public pc::Host, private FramePacer::Hooks {
 public:
  WindowHost(Session& session, SDL_Window* window, std::unique_ptr<Presenter> presenter,
             std::unique_ptr<FrameStats> stats)
      : session_(session),
        window_(window),
        presenter_(std::move(presenter)),
        stats_(std::move(stats)) {
    live_ = !session_.playing();
    SDL_StartTextInput();
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0) {
      carry_out(mouse_.focus_gained(SDL_GetTicks()));
    }
  }

  ~WindowHost() override {
    if (stats_ != nullptr) {
      std::string summary = stats_->summary();
      if (!summary.empty()) std::fprintf(stderr, "brombel: %s\n", summary.c_str());
    }
    presenter_.reset();  // the renderer goes before its window
    close_sdl_window(window_);
  }

  void key_test(pc::Machine& machine) override {
    if (stats_ != nullptr) stats_->key_test(clock_.now_ns());
    machine_ = &machine;
    live_ = !session_.begin_frame(machine) && !session_.playing();
    pump_events_now();
    if (pacer_.due(clock_.now_ns())) present_now();
  }

  void key_wait(pc::Machine& machine) override {
    machine_ = &machine;
    if (!live_) return;  // a demo's frame reads what it recorded, waiting or not
    for (;;) {
      pump_events_now();
      if (machine.keyboard.waiting() || machine.pending_break.has_value()) return;
      if (std::optional<pc::EndReason> reason = take_signal()) {
        machine.request_break(*reason);
        return;
      }
      int64_t now_ns = clock_.now_ns();
      if (pacer_.due(now_ns)) {
        present_now();
        continue;
      }
      int64_t wait_ns = pacer_.next_deadline_ns() - now_ns;
      auto timeout_ms = static_cast<int>((wait_ns + kNsPerMs - 1) / kNsPerMs);
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, timeout_ms) == 1) handle_event(event);
    }
  }

  void mouse_query(pc::Machine& machine) override {
    machine_ = &machine;
    pump_events();
    if (live_) machine.mouse.set_buttons(mouse_.buttons());
  }

  uint64_t now_us() override { return static_cast<uint64_t>(clock_.now_ns() / kNsPerUs); }

  void delay_ms(pc::Machine& machine, uint32_t ms) override {
    machine_ = &machine;
    int64_t until_ns = clock_.now_ns() + static_cast<int64_t>(ms) * kNsPerMs;
    pacer_.wait_until(until_ns, *this);
  }

  void idle_until_us(pc::Machine& machine, uint64_t until_us) override {
    machine_ = &machine;
    pacer_.wait_until(static_cast<int64_t>(until_us) * kNsPerUs, *this);
  }

 private:
  // FramePacer::Hooks
  int64_t now_ns() override { return clock_.now_ns(); }
  void sleep_until_ns(int64_t deadline_ns) override { clock_.sleep_until_ns(deadline_ns); }
  // Events come at the desktop's pace: a pump within a millisecond of the last one
  // (the mouse queries right after the key test, a wait begun right after them) finds
  // next to nothing, and costs a round of calls into the display's library all the same.
  void pump_events() override {
    if (clock_.now_ns() - pumped_ns_ >= kPumpIntervalNs) pump_events_now();
  }
  void pump_events_now() {
    pumped_ns_ = clock_.now_ns();
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) handle_event(event);
  }
  void present() override {
    if (machine_ == nullptr) return;
    presenter_->present(*machine_);
    if (stats_ != nullptr && stats_->presented(clock_.now_ns())) report_first_picture();
    session_.refreshed(static_cast<uint64_t>(pacer_.next_frame()), *machine_);
  }

  // With --frame-stats, said the moment it happens, so that whoever started the
  // program can time it too.
  static void report_first_picture() {
    if (std::optional<int64_t> age_ns = process_age_ns()) {
      std::fprintf(stderr, "brombel: first picture %.0f ms after the process started\n",
                   static_cast<double>(*age_ns) / kNsPerMs);
    }
  }

  void present_now() {
    present();
    pacer_.presented(clock_.now_ns());
  }

  void handle_event(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        request_break(pc::EndReason::kWindowClosed);
        break;
      case SDL_WINDOWEVENT:
        handle_window_event(event.window);
        break;
      case SDL_KEYDOWN:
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
          carry_out(mouse_.button_down(event.button.button, event.button.timestamp));
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.which != SDL_TOUCH_MOUSEID) mouse_.button_up(event.button.button);
        break;
      case SDL_RENDER_DEVICE_RESET:
        presenter_->device_reset();
        break;
      default:
        break;
    }
  }

  void handle_window_event(const SDL_WindowEvent& window_event) {
    switch (window_event.event) {
      case SDL_WINDOWEVENT_CLOSE:
        request_break(pc::EndReason::kWindowClosed);
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        carry_out(mouse_.focus_gained(window_event.timestamp));
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        carry_out(mouse_.focus_lost());
        keys_.reset();
        break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        presenter_->window_changed();  // the next present shows all of the picture
        break;
      default:
        break;
    }
  }

  void handle_keys(const KeyResult& result) {
    switch (result.command) {
      case HostCommand::kNone:
        break;
      case HostCommand::kScreenshot:
        save_screenshot_and_report(*machine_);
        break;
      case HostCommand::kToggleFullscreen: {
        bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        break;
      }
      case HostCommand::kReleaseMouse:
        carry_out(mouse_.release_requested());
        break;
      case HostCommand::kBreak:
        request_break(pc::EndReason::kBreak);
        break;
    }
    for (const pc::KeyStroke& stroke : result.strokes()) {
      if (live_) {
        machine_->keyboard.push(stroke);
      } else if (stroke.character == pc::key::kCtrlC) {
        // A demo gets no keys, but ^C still stops it, as it would stop the game.
        request_break(pc::EndReason::kBreak);
      }
    }
  }

  void carry_out(MouseCapture::Change change) {
    if (change == MouseCapture::Change::kCapture) {
      // Where relative mode is missing, a grab at least keeps the pointer in the window.
      if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0) SDL_SetWindowGrab(window_, SDL_TRUE);
    } else if (change == MouseCapture::Change::kRelease) {
      SDL_SetRelativeMouseMode(SDL_FALSE);
      SDL_SetWindowGrab(window_, SDL_FALSE);
    }
  }

  // The first reason asked for stands until the machine acts on it.
  void request_break(pc::EndReason reason) {
    if (machine_ != nullptr && !machine_->pending_break.has_value()) {
      machine_->request_break(reason);
    }
  }

  Session& session_;
  SDL_Window* window_;
  std::unique_ptr<Presenter> presenter_;
  std::unique_ptr<FrameStats> stats_;  // null without --frame-stats
  pc::Machine* machine_ = &pc::machine();
  HostClock clock_;
  FramePacer pacer_;
  KeyTranslator keys_;
  MouseCapture mouse_;
  bool live_ = true;  // this frame's input comes from the desktop, not a demo
  // When the events were last taken in.
  int64_t pumped_ns_ = -kPumpIntervalNs;
};

}  // namespace

std::unique_ptr<pc::Host> open_window_host(const Options& options, Session& session,
                                           std::string* error) {
  SDL_Window* window = open_sdl_window(options, error);
  if (window == nullptr) return nullptr;
  std::unique_ptr<Presenter> presenter =
      make_presenter(options.renderer, window, options.square_pixels, error);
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
  return std::make_unique<WindowHost>(session, window, std::move(presenter), std::move(stats));
}

}  // namespace host
