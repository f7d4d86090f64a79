// The brombel page's program: reads the page's address, builds the PC and the web
// host to put it on, and runs the game until Esc (or until the page stops it); then,
// as often as the player asks, a GIF of it or another game.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/core/config/controls.h"
#include "hosts/core/config/options.h"
#include "hosts/core/demo/demo.h"
#include "hosts/core/demo/demo_format.h"
#include "hosts/core/run/keyframes.h"
#include "hosts/core/run/run.h"
#include "hosts/core/run/session.h"
#include "hosts/web/built_in_files.h"
#include "hosts/web/gif_replay.h"
#include "hosts/web/memory_files.h"
#include "hosts/web/page.h"
#include "hosts/web/page_exports.h"
#include "hosts/web/web_host.h"
#include "hosts/web/web_options.h"
#include "platform/machine.h"

namespace {

constexpr int kExitBadInput = 2;

int refuse(const std::string& message) {
  std::fputs(("brombel: " + message + "\n").c_str(), stderr);
  host::page::set_state("refused");
  return kExitBadInput;
}

// The demo the page handed over, checked whole and then read a frame at a time from
// the page's memory, where it stays for every game.
std::unique_ptr<host::DemoStream> load_page_demo(const std::string& path, std::string* error) {
  const std::vector<uint8_t>* file = host::find_memory_file(path);
  if (file == nullptr) {
    *error = "cannot read '" + path + "': the page handed over no such file";
    return nullptr;
  }
  std::string_view text(reinterpret_cast<const char*>(file->data()), file->size());
  auto demo = std::make_unique<host::DemoStream>(text, path);
  if (!demo->check(error)) return nullptr;
  return demo;
}

// The tape stops where a demo file would (demo_format.h): the player is told, and what
// it holds still plays back.
void say_recording_full() {
  host::page::show_warning(
      "The recording is full: 128 MiB, the longest demo there is. It keeps the frames up to "
      "here; the game plays on.");
}

}  // namespace

namespace host {

// One game from switch-on, on a fresh machine after the first: comes back only when
// the game ended by itself (Esc); a run cut short stops in the host. The recording, when the
// options ask for one, goes to `tape` and stays there for the page to read until the next game
// begins.
void play_game(const host::Options& options, host::DemoStream* playback, bool first,
               std::optional<host::DemoTape>& tape, host::Keyframes& keyframes) {
  if (!first) pc::reset_machine();
  if (!first && playback != nullptr) playback->restart();  // bytes in memory: it always can
  pc::Machine& machine = pc::machine();
  int64_t start_time_s = host::start_time_s(options.time_s, playback);
  machine.switch_on_time_s = start_time_s;

  tape.reset();
  if (options.record_path.has_value()) {
    tape.emplace(start_time_s, host::kMaxDemoFileBytes, say_recording_full);
  }
  host::publish_recording(tape.has_value() ? &*tape : nullptr);

  host::Session session(options.frames, playback, tape.has_value() ? &*tape : nullptr);
  // For Save GIF, which plays the recording again from the newest keyframe before its
  // last 30 s.
  keyframes.clear();
  session.keep_keyframes(&keyframes);
  host::WebHost web_host(session);
  host::run_game(web_host, session);
  web_host.game_over();
}

// The last 30 s of the game just over, as a GIF the browser downloads: in the shape the
// page shows the picture (4:3), at twice 320 x 240 unless the address asks for another
// gif-scale.
void save_gif(const host::DemoTape& tape, const host::Keyframes& keyframes, int gif_scale) {
  constexpr int kPageGifScale = 2;
  host::DemoStream recording(tape.text(), "the recording");
  std::string error;
  if (!recording.check(&error)) {
    std::fputs(("brombel: cannot make a GIF: " + error + "\n").c_str(), stderr);
    return;
  }
  const host::ReplayPacing pacing{host::page::take_gif_turn, emscripten_get_now,
                                  host::page::take_gif_bytes};
  host::replay_to_gif(recording, &keyframes, pacing,
                      host::gif_shape(gif_scale != 0 ? gif_scale : kPageGifScale, false));
  host::page::hand_over_gif(recording.time_s());
}

}  // namespace host

int main(int argc, char** argv) {
  host::add_built_in_files();
  host::page::show_hints(host::page_hint(host::PageInput::kMouse),
                         host::page_hint(host::PageInput::kTouch),
                         host::page_hint(host::PageInput::kGamepad));
  host::ParsedOptions parsed = host::page_options(argc, argv);
  if (!parsed.options.has_value()) return refuse(parsed.error);
  const host::Options& options = *parsed.options;
  std::string error;

  std::unique_ptr<host::DemoStream> demo;
  if (options.play_path.has_value()) {
    demo = load_page_demo(*options.play_path, &error);
    if (demo == nullptr) return refuse(error);
  }
  host::DemoStream* playback = demo.get();

  // "Play again" starts the same program over on a fresh machine, in the same page.
  std::optional<host::DemoTape> tape;
  host::Keyframes keyframes;
  for (bool first = true;; first = false) {
    host::play_game(options, playback, first, tape, keyframes);
    while (host::page::wait_after_game() == host::page::AfterGame::kSaveGif) {
      if (tape.has_value()) host::save_gif(*tape, keyframes, options.gif_scale);
    }
  }
}
