// The brombel page's program: reads the page's arguments, builds the PC and the web
// host to put it on, and runs the game until Esc (or until the page stops it).
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/common/demo.h"
#include "hosts/common/session.h"
#include "hosts/web/built_in_files.h"
#include "hosts/web/demo_tape.h"
#include "hosts/web/memory_files.h"
#include "hosts/web/page.h"
#include "hosts/web/page_exports.h"
#include "hosts/web/web_host.h"
#include "hosts/web/web_options.h"
#include "platform/machine.h"
#include "src/MAIN.h"

namespace {

constexpr int kExitBadInput = 2;

int refuse(const std::string& message) {
  std::fprintf(stderr, "brombel: %s\n", message.c_str());
  host::page::set_state("refused");
  return kExitBadInput;
}

std::optional<host::Demo> load_page_demo(const std::string& path, std::string* error) {
  const std::vector<uint8_t>* file = host::find_memory_file(path);
  if (file == nullptr) {
    *error = "cannot read '" + path + "': the page handed over no such file";
    return std::nullopt;
  }
  std::string_view text(reinterpret_cast<const char*>(file->data()), file->size());
  return host::parse_demo(text, path, error);
}

}  // namespace

int main(int argc, char** argv) {
  host::add_built_in_files();
  std::string error;
  std::optional<host::WebOptions> options = host::parse_web_options(argc, argv, &error);
  if (!options.has_value()) return refuse(error);

  std::optional<host::Demo> demo;
  if (options->play_path.has_value()) {
    demo = load_page_demo(*options->play_path, &error);
    if (!demo.has_value()) return refuse(error);
  }

  pc::Machine& machine = pc::machine();
  int64_t start_time_s = options->time_s.has_value() ? *options->time_s
                         : demo.has_value()          ? demo->time_s
                                                     : static_cast<int64_t>(std::time(nullptr));
  machine.switch_on_time_s = start_time_s;

  std::optional<host::DemoTape> tape;
  if (options->record) tape.emplace(start_time_s);
  host::publish_recording(tape.has_value() ? &*tape : nullptr);

  // The frame budget is the host's to keep, and the recording too: the session only
  // feeds the demo, exactly as it does for the other hosts.
  const host::Demo* playback = demo.has_value() ? &*demo : nullptr;
  host::Session session(std::nullopt, playback, nullptr);
  host::WebHost web_host(session, options->frames, playback, tape.has_value() ? &*tape : nullptr);
  machine.host = &web_host;
  game::main();
  web_host.game_over(machine);
  machine.host = nullptr;
  return 0;
}
