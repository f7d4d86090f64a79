#include "hosts/web/web_host.h"

#include <cmath>

#include "hosts/web/page.h"
#include "platform/machine.h"

namespace host {

namespace {

constexpr uint64_t kUsPerMs = 1'000;

WebHost* g_current = nullptr;

// The keys the game acts on (d and D toggle the stars' jitter, Esc ends it) and the one
// DOS acts on (^C, a break). Only these are kept from the browser; every other key the
// console knows still reaches the PC, and the browser too.
bool game_reads(const pc::KeyStroke& stroke) {
  switch (stroke.character) {
    case 'd':
    case 'D':
    case pc::key::kEscape:
    case pc::key::kCtrlC:
      return true;
    default:
      return false;
  }
}

}  // namespace

WebHost::WebHost(Session& session) : session_(session), machine_(&pc::machine()) {
  live_ = !session_.playing();
  lock_available_ = page::has_pointer_lock();
  hovering_ = !lock_available_;
  g_current = this;
}

WebHost::~WebHost() {
  if (g_current == this) g_current = nullptr;
}

WebHost* WebHost::current() { return g_current; }

std::optional<pc::EndReason> WebHost::key_test(pc::Machine& machine) {
  machine_ = &machine;
  FrameDecision decision = session_.begin_frame(machine, requested_end_);
  live_ = decision.live_input;
  buttons_read_ = false;
  return decision.end;
}

// A game of the player's own waits in its first frame's delay, once its picture is up:
// the next frame is the first the player plays. A replay pauses in a frame's delay.
bool WebHost::held() const {
  if (session_.playing()) return replay_.paused();
  return !player_arrived_ && pc::run().frames_begun == 1;
}

void WebHost::wait_while_held() {
  if (!held()) return;
  clock_.hold();
  while (held() && !requested_end_.has_value()) page::wait_for_wake();
  clock_.go_on();
}

void WebHost::player_arrived() {
  if (player_arrived_) return;
  player_arrived_ = true;
  page::wake();
}

void WebHost::set_replay_speed(double speed) {
  if (!session_.playing()) return;
  if (std::isinf(speed)) {
    replay_.skip_to_end();
    clock_.run_ahead();
  } else if (speed > 0) {
    replay_.play_at(static_cast<int>(speed));
    clock_.set_speed(replay_.speed());
  } else {
    replay_.pause();
  }
  page::wake();
}

void WebHost::key_wait(pc::Machine& machine) {
  machine_ = &machine;
  if (!live_) return;  // a demo's frame reads what it recorded, waiting or not
  // Keys arrive between the browser's turns, and each one wakes the wait.
  while (!machine.keyboard.waiting() && !requested_end_.has_value()) page::wait_for_wake();
}

void WebHost::mouse_query(pc::Machine& machine) {
  machine_ = &machine;
  if (!live_) return;
  TouchMotion motion = touch_.take_motion();
  machine.mouse.add_motion(motion.dx, motion.dy);
  KeyMotion keys = steering_.take_motion(clock_.now_us());
  machine.mouse.add_motion(keys.dx, keys.dy);
  // The frame's two readings (motion, then buttons) come microseconds apart: the
  // latch is read once a frame, so that a tap it holds is not spent on the first.
  // Touch keeps its taps' presses by its own clock (touch.h).
  if (!buttons_read_) {
    buttons_read_ = true;
    note_buttons();
    frame_buttons_ = buttons_.read() | touch_.buttons_at(clock_.now_us());
  }
  machine.mouse.set_buttons(frame_buttons_);
}

void WebHost::note_buttons() {
  buttons_.set(capture_.buttons() | steering_.buttons() | pad_buttons_);
}

void WebHost::delay_ms(pc::Machine& machine, uint32_t ms) {
  machine_ = &machine;
  show_first_frame();
  wait_while_held();
  clock_.delay_us(static_cast<uint64_t>(ms) * kUsPerMs);
}

void WebHost::idle_until_us(pc::Machine& machine, uint64_t until_us) {
  machine_ = &machine;
  show_first_frame();
  clock_.sleep_until_us(until_us);
}

void WebHost::mode_changed(pc::Machine& machine) {
  machine_ = &machine;
  // The frame the game drew last (the Esc frame) went by between two of the browser's
  // frames: the canvas gets it before the console takes the screen.
  if (machine.video_mode != pc::kModeGraphics && machine.last_graphics.has_value()) {
    presenter_.present_last_graphics(machine);
  }
  page::show_video_mode(machine.video_mode);
  if (machine.video_mode != pc::kModeGraphics) page::release_pointer();
}

void WebHost::end_run(pc::EndReason reason) {
  // The page cannot unwind the game: the run stops here, for good. What run_game
  // does after an unwinding end is done here instead.
  running_ = false;
  session_.finish(reason);
  present();  // the picture the run stopped on, as a dump would show it
  page::release_pointer();
  page::set_state(pc::is_break(reason) ? "break" : "stopped");
  page::wait_forever();
}

void WebHost::game_over() {
  running_ = false;
  page::release_pointer();
  page::set_state("over");
}

bool WebHost::key_down(const BrowserKey& browser_key, bool on_screen, bool on_page) {
  if (!running_) return false;  // the page is the browser's again
  if (std::optional<SteeringKey> steering = steering_key(key_terms(browser_key));
      steering.has_value() && !browser_key.meta) {
    if (!live_ || !(capture_.captured() || on_page)) return false;
    steering_.press(*steering, clock_.now_us());
    note_buttons();
    player_arrived();  // a player without a mouse starts the game with a key
    return true;
  }
  bool escape = browser_key.key == "Escape";
  if (!on_screen && !capture_.captured() && !(escape && escape_offered_)) return false;
  ConsoleKey key = translate_key(browser_key);
  if (key.is_break) {
    request_end(pc::EndReason::kBreak);
    return true;
  }
  if (!key.stroke.has_value()) return false;
  push_key(*key.stroke);
  return game_reads(*key.stroke);
}

bool WebHost::key_up(const BrowserKey& browser_key) {
  // Whatever the modifiers are by now: a key let go with Alt held is up all the same.
  KeyDown up = key_terms(browser_key);
  up.ctrl = false;
  up.alt = false;
  std::optional<SteeringKey> steering = steering_key(up);
  if (!steering.has_value()) return false;
  steering_.release(*steering, clock_.now_us());
  note_buttons();
  return running_ && live_;
}

void WebHost::keys_lost() {
  steering_.release_all(clock_.now_us());
  note_buttons();
}

void WebHost::push_key(pc::KeyStroke stroke) {
  if (live_) {
    machine_->keyboard.push(stroke);  // a full buffer drops it, as the BIOS did
    player_arrived();
    page::wake();
  } else if (stroke.character == pc::key::kCtrlC) {
    request_end(pc::EndReason::kBreak);  // a demo gets no keys, but ^C still stops it
  }
}

bool WebHost::mouse_down(int dom_button) {
  // A replay takes no mouse: it plays on as recorded.
  if (!running_ || session_.playing() || machine_->video_mode != pc::kModeGraphics) return false;
  if (hovering_) {
    player_arrived();
    mouse_over(true);  // the press is on the canvas, whatever was seen of the way there
    // The press is the game's; where the browser only refused, the lock is asked for
    // again, so a refusal for a moment (just after an Esc) does not last.
    capture_.button_down(dom_button);
    note_buttons();
    return lock_available_;
  }
  bool ask_for_lock = capture_.button_down(dom_button);
  note_buttons();
  return ask_for_lock;
}

void WebHost::mouse_up(int dom_button) {
  capture_.button_up(dom_button);
  note_buttons();
}

void WebHost::mouse_moved(int32_t dx, int32_t dy, bool over_canvas) {
  if (over_canvas != over_canvas_) mouse_over(over_canvas);
  if (running_ && live_ && capture_.captured()) machine_->mouse.add_motion(dx, dy);
}

void WebHost::mouse_over(bool over_canvas) {
  over_canvas_ = over_canvas;
  if (hovering_) hover(over_canvas);
}

void WebHost::hover(bool over_canvas) {
  capture_.lock_changed(over_canvas);
  note_buttons();
}

void WebHost::lock_changed(bool locked) {
  capture_.lock_changed(locked);
  note_buttons();
  if (locked) {
    player_arrived();
    hovering_ = false;
    escape_offered_ = false;
    set_state("captured");
  } else {
    escape_offered_ = true;
    set_state("released");
  }
}

void WebHost::lock_refused() {
  player_arrived();  // the click that asked for the lock
  capture_.lock_refused();
  hovering_ = true;
  hover(over_canvas_);
  set_state("lock-refused");
}

void WebHost::touch(TouchPhase phase, const TouchPoint& point) {
  if (!running_ || !live_) return;
  uint64_t now = clock_.now_us();
  switch (phase) {
    case TouchPhase::kBegan:
      player_arrived();
      touch_.began(point, now);
      break;
    case TouchPhase::kMoved:
      touch_.moved(point);
      break;
    case TouchPhase::kEnded:
      touch_.ended(point, now);
      break;
    case TouchPhase::kCancelled:
      touch_.cancelled(point.id);
      break;
  }
}

void WebHost::touch_area(double width_px, double height_px) {
  touch_.set_element_size(width_px, height_px);
}

void WebHost::gamepad(const PadState& pad) {
  PadInput input = pad_.read(pad, clock_.now_us());
  if (!running_ || !live_) {
    pad_buttons_ = 0;
    return;
  }
  // The stick's motion is counted by the clock, which stands still until then.
  constexpr float kPushed = 0.5f;
  if (pad.a || pad.x || pad.start || std::abs(pad.left_x) > kPushed ||
      std::abs(pad.left_y) > kPushed) {
    player_arrived();
  }
  machine_->mouse.add_motion(input.dx, input.dy);
  pad_buttons_ = input.buttons;
  note_buttons();
  for (const pc::KeyStroke& stroke : input.strokes()) push_key(stroke);
}

void WebHost::gamepad_gone() {
  pad_.reset();
  pad_buttons_ = 0;
  note_buttons();
}

void WebHost::animation_frame() {
  if (!running_) return;  // the last picture stays as the run left it
  uint64_t frame = pc::run().frames_begun;
  if (frame == presented_frame_ && machine_->dac.generation() == presented_colours_) return;
  present();
}

// The game's first frame goes to the canvas at the wait that follows its drawing, not
// at the browser's next frame, which can be most of a refresh away: the browser shows
// it with the next frame it draws. Every later picture waits for the browser's frame.
void WebHost::show_first_frame() {
  if (shown_picture_ || !running_ || pc::run().frames_begun == 0) return;
  if (machine_->video_mode == pc::kModeGraphics) present();
}

void WebHost::present() {
  if (machine_->video_mode == pc::kModeGraphics) presenter_.present(*machine_);
  presented_frame_ = pc::run().frames_begun;
  presented_colours_ = machine_->dac.generation();
  if (!shown_picture_) {
    shown_picture_ = true;
    set_state(capture_.captured() ? "captured" : "ready");
  }
}

void WebHost::set_state(const char* state) {
  if (running_) page::set_state(state);
}

// The first end asked for stands until the next key test acts on it.
void WebHost::request_end(pc::EndReason reason) {
  if (!requested_end_.has_value()) requested_end_ = reason;
  page::wake();
}

}  // namespace host
