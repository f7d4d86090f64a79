#include "hosts/web/web_host.h"

#include "hosts/web/key_translation.h"
#include "hosts/web/page.h"
#include "platform/machine.h"

namespace host {

namespace {

const char* const kDocument = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
constexpr const char* kCanvas = "#screen";
constexpr EM_BOOL kUseCapture = EM_TRUE;
constexpr uint64_t kUsPerMs = 1'000;

}  // namespace

WebHost::WebHost(Session& session, std::optional<uint64_t> frame_limit, const Demo* playback,
                 DemoTape* tape)
    : session_(session),
      frame_limit_(frame_limit),
      playback_(playback),
      tape_(tape),
      machine_(&pc::machine()) {
  live_ = !session_.playing();
  emscripten_set_keydown_callback(kDocument, this, kUseCapture, on_key_down);
  emscripten_set_mousedown_callback(kDocument, this, kUseCapture, on_mouse_down);
  emscripten_set_mouseup_callback(kDocument, this, kUseCapture, on_mouse_up);
  emscripten_set_mousemove_callback(kDocument, this, kUseCapture, on_mouse_move);
  emscripten_set_pointerlockchange_callback(kDocument, this, kUseCapture, on_lock_change);
  emscripten_set_pointerlockerror_callback(kDocument, this, kUseCapture, on_lock_error);
}

WebHost::~WebHost() {
  emscripten_set_keydown_callback(kDocument, nullptr, kUseCapture, nullptr);
  emscripten_set_mousedown_callback(kDocument, nullptr, kUseCapture, nullptr);
  emscripten_set_mouseup_callback(kDocument, nullptr, kUseCapture, nullptr);
  emscripten_set_mousemove_callback(kDocument, nullptr, kUseCapture, nullptr);
  emscripten_set_pointerlockchange_callback(kDocument, nullptr, kUseCapture, nullptr);
  emscripten_set_pointerlockerror_callback(kDocument, nullptr, kUseCapture, nullptr);
}

void WebHost::key_test(pc::Machine& machine) {
  machine_ = &machine;
  record(machine);  // the frame just finished
  if (break_requested_) stop_by_break(machine);
  uint64_t frame = machine.frames_begun;  // frames already run
  if (frame_limit_.has_value() && frame >= *frame_limit_) stop(machine, "stopped");
  if (playback_ != nullptr && frame >= playback_->frames.size()) stop(machine, "stopped");
  // With the limits and the recording handled here, the session only feeds the demo.
  live_ = !session_.begin_frame(machine) && !session_.playing();
  // DOS acts on a ^C at the head of the buffer; this host acts on it first, so that
  // the run stops here instead of unwinding out of the game.
  if (machine.keyboard.next_is(pc::key::kCtrlC)) stop_by_break(machine);
  if (grid_.due(clock_.now_us())) present_now();
}

void WebHost::key_wait(pc::Machine& machine) {
  machine_ = &machine;
  if (!live_) return;  // a demo's frame reads what it recorded, waiting or not
  // Keys arrive between the browser's turns; each refresh is a chance to look.
  while (!machine.keyboard.waiting() && !break_requested_) {
    if (grid_.due(clock_.now_us())) {
      present_now();
      continue;
    }
    clock_.sleep_until_us(grid_.next_deadline_us());
  }
}

void WebHost::mouse_query(pc::Machine& machine) {
  machine_ = &machine;
  if (live_) machine.mouse.set_buttons(capture_.buttons());
}

void WebHost::delay_ms(pc::Machine& machine, uint32_t ms) {
  machine_ = &machine;
  wait_until(clock_.now_us() + static_cast<uint64_t>(ms) * kUsPerMs);
}

void WebHost::idle_until_us(pc::Machine& machine, uint64_t until_us) {
  machine_ = &machine;
  wait_until(until_us);
}

void WebHost::mode_changed(pc::Machine& machine) {
  machine_ = &machine;
  page::show_video_mode(machine.video_mode);
  if (machine.video_mode != pc::kModeGraphics) page::release_pointer();
}

void WebHost::game_over(pc::Machine& machine) {
  running_ = false;
  record(machine);  // the frame open when the game ended
  page::release_pointer();
  page::set_state("over");
}

void WebHost::wait_until(uint64_t until_us) {
  for (;;) {
    uint64_t present_us = grid_.next_deadline_us();
    if (present_us > until_us) break;
    clock_.sleep_until_us(present_us);
    present_now();
  }
  clock_.sleep_until_us(until_us);
}

void WebHost::record(const pc::Machine& machine) {
  if (tape_ != nullptr) tape_->catch_up(machine);
}

void WebHost::present_now() {
  if (machine_->video_mode == pc::kModeGraphics) presenter_.present(*machine_);
  grid_.presented(clock_.now_us());
  if (!shown_picture_) {
    shown_picture_ = true;
    page::set_state(capture_.captured() ? "captured" : "ready");
  }
}

void WebHost::stop(pc::Machine& machine, const char* state) {
  running_ = false;
  present_now();  // the picture the run stopped on, as a dump would show it
  record(machine);
  page::release_pointer();
  page::set_state(state);
  for (;;) page::wait_forever();
}

void WebHost::stop_by_break(pc::Machine& machine) {
  machine.keyboard.clear();
  ++machine.frames_begun;
  machine.readings = pc::FrameReadings{};
  stop(machine, "break");
}

EM_BOOL WebHost::on_key_down(int, const EmscriptenKeyboardEvent* event, void* self) {
  auto* host = static_cast<WebHost*>(self);
  if (!host->running_) return EM_FALSE;  // the page is the browser's again
  ConsoleKey key = translate_key(BrowserKey{event->key, event->code, event->ctrlKey != 0,
                                            event->altKey != 0, event->metaKey != 0});
  if (key.is_break) {
    host->break_requested_ = true;
    return EM_TRUE;
  }
  if (!key.stroke.has_value()) return EM_FALSE;
  if (host->live_) {
    host->machine_->keyboard.push(*key.stroke);  // a full buffer drops it, as the BIOS did
  } else if (key.stroke->character == pc::key::kCtrlC) {
    host->break_requested_ = true;  // a demo gets no keys, but ^C still stops it
  }
  return EM_TRUE;  // the browser does nothing else with a key the game took
}

EM_BOOL WebHost::on_mouse_down(int, const EmscriptenMouseEvent* event, void* self) {
  auto* host = static_cast<WebHost*>(self);
  if (!host->running_ || host->machine_->video_mode != pc::kModeGraphics) return EM_FALSE;
  if (host->capture_.button_down(event->button)) emscripten_request_pointerlock(kCanvas, EM_TRUE);
  return EM_TRUE;
}

EM_BOOL WebHost::on_mouse_up(int, const EmscriptenMouseEvent* event, void* self) {
  static_cast<WebHost*>(self)->capture_.button_up(event->button);
  return EM_FALSE;
}

EM_BOOL WebHost::on_mouse_move(int, const EmscriptenMouseEvent* event, void* self) {
  auto* host = static_cast<WebHost*>(self);
  if (host->running_ && host->live_ && host->capture_.captured()) {
    host->machine_->mouse.add_motion(static_cast<int32_t>(event->movementX),
                                     static_cast<int32_t>(event->movementY));
  }
  return EM_FALSE;
}

EM_BOOL WebHost::on_lock_change(int, const EmscriptenPointerlockChangeEvent* event, void* self) {
  auto* host = static_cast<WebHost*>(self);
  host->capture_.lock_changed(event->isActive != 0);
  if (host->running_) page::set_state(event->isActive != 0 ? "captured" : "released");
  return EM_FALSE;
}

EM_BOOL WebHost::on_lock_error(int, const void*, void* self) {
  auto* host = static_cast<WebHost*>(self);
  if (host->running_) page::set_state("lock-refused");
  return EM_FALSE;
}

}  // namespace host
