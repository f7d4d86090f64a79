// The brombel program: reads the host's options, builds the PC and a host to put it
// on, and runs the game.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "hosts/common/demo.h"
#include "hosts/common/gif_writer.h"
#include "hosts/common/options.h"
#include "hosts/common/picture.h"
#include "hosts/common/run.h"
#include "hosts/common/session.h"
#include "hosts/data_dirs.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"
#ifdef BROMBEL_HAVE_WINDOW
#include "hosts/window/window_host.h"
#endif

namespace {

constexpr int kExitBadInput = 2;  // refused before anything ran
constexpr int kExitNoDisplay = 1;

int refuse(const std::string& message) {
  std::fprintf(stderr, "brombel: %s\n", message.c_str());
  return kExitBadInput;
}

bool ends_by_itself(std::optional<pc::EndReason> end) {
  return end == pc::EndReason::kFrameLimit || end == pc::EndReason::kDemoOver;
}

}  // namespace

int main(int argc, char** argv) {
  host::ParsedOptions parsed = host::parse_options(argc, argv);
  if (!parsed.options.has_value()) {
    std::fprintf(stderr, "brombel: %s\n\n%s", parsed.error.c_str(), host::usage_text().c_str());
    return kExitBadInput;
  }
  const host::Options& options = *parsed.options;
  if (options.help) {
    std::fputs(host::usage_text().c_str(), stdout);
    return 0;
  }

  std::string error;
  std::optional<host::Demo> demo;
  if (options.play_path.has_value()) {
    demo = host::load_demo(*options.play_path, &error);
    if (!demo.has_value()) return refuse(error);
  }
  for (const std::optional<std::string>* path :
       {&options.record_path, &options.dump_path, &options.screenshot_path, &options.gif_path}) {
    if (path->has_value() && !host::check_writable(**path, &error)) return refuse(error);
  }

  pc::Machine& machine = pc::machine();
  machine.data_dirs = host::data_dirs(argv[0]);
  machine.mouse.set_sensitivity_percent(options.sensitivity_percent);
  int64_t start_time_s = options.time_s.has_value() ? *options.time_s
                         : demo.has_value()         ? demo->time_s
                                                    : static_cast<int64_t>(std::time(nullptr));
  machine.switch_on_time_s = start_time_s;

  host::DemoRecorder recorder;
  host::Session session(options.frames, demo.has_value() ? &*demo : nullptr,
                        options.record_path.has_value() ? &recorder : nullptr);

  std::unique_ptr<pc::Host> pc_host;
  if (options.headless) {
    pc_host = std::make_unique<host::HeadlessHost>(session);
  } else {
#ifdef BROMBEL_HAVE_WINDOW
    pc_host = host::open_window_host(options, session, &error);
    if (pc_host == nullptr) {
      std::fprintf(stderr, "brombel: %s\n", error.c_str());
      return kExitNoDisplay;
    }
#else
    std::fprintf(stderr, "brombel: this build has no window; run it with --headless\n");
    return kExitNoDisplay;
#endif
  }

  if (options.record_path.has_value() &&
      !recorder.open(*options.record_path, start_time_s, &error)) {
    return refuse(error);
  }
  host::GifWriter gif;
  if (options.gif_path.has_value()) {
    if (!gif.open(*options.gif_path, &error)) return refuse(error);
    session.capture_to(&gif);
  }
  host::install_signal_handlers();
  std::optional<pc::EndReason> end = host::run_game(*pc_host, session);

  int status = host::exit_status_for(end);
  if (recorder.error_number() != 0) {
    std::fprintf(stderr,
                 "brombel: cannot write '%s': %s; the recording ends at the last whole frame\n",
                 options.record_path->c_str(), std::strerror(recorder.error_number()));
    status = 1;
  }
  // However the run ended, the GIF gets its last picture and its end.
  if (gif.is_open() && !gif.close(&error)) {
    std::fprintf(stderr, "brombel: %s\n", error.c_str());
    if (status == 0) status = 1;
  }
  if (ends_by_itself(end)) {
    if (options.dump_path.has_value() && !host::write_dump(machine, *options.dump_path, &error)) {
      std::fprintf(stderr, "brombel: %s\n", error.c_str());
      status = 1;
    }
    if (options.screenshot_path.has_value() &&
        !host::write_screenshot_png(machine, *options.screenshot_path, &error)) {
      std::fprintf(stderr, "brombel: %s\n", error.c_str());
      status = 1;
    }
  }
  pc_host.reset();  // the window goes, the desktop gets its mouse back
  machine.host = nullptr;
  return status;
}
