// The brombel program: reads the host's options, builds the PC and a host to put it
// on, and runs the game.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hosts/captures/gif_writer.h"
#include "hosts/captures/picture.h"
#include "hosts/core/config/options.h"
#include "hosts/core/config/settings.h"
#include "hosts/core/demo/demo.h"
#include "hosts/core/demo/demo_recorder.h"
#include "hosts/core/files/output_file.h"
#include "hosts/core/files/same_file.h"
#include "hosts/core/files/std_streams.h"
#include "hosts/core/run/data_dirs.h"
#include "hosts/core/run/dump.h"
#include "hosts/core/run/logo_check.h"
#include "hosts/core/run/run.h"
#include "hosts/core/run/session.h"
#include "hosts/core/run/signals.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"
#ifdef BROMBEL_HAVE_WINDOW
#include "hosts/window/display_loss.h"
#include "hosts/window/window_host.h"
#endif

namespace {

constexpr int kExitBadInput = 2;  // refused before anything ran
constexpr int kExitNoDisplay = 1;

int refuse(const std::string& message) {
  std::fprintf(stderr, "brombel: %s\n", message.c_str());
  return kExitBadInput;
}

// `status`, or 1 when what went to standard output did not all get there (a full disk,
// a closed pipe): a script must not take a lost --help or credits for a good run.
int with_standard_output_checked(int status) {
  std::string error;
  if (host::standard_output_written(&error)) return status;
  std::fprintf(stderr, "brombel: %s\n", error.c_str());
  return status == 0 ? 1 : status;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened or written (see signals.h, std_streams.h).
  host::ignore_file_size_signal();
  host::open_closed_standard_streams();
  host::ParsedOptions parsed = host::parse_options(argc, argv);
  if (!parsed.options.has_value()) {
    std::fputs(host::refusal_text(parsed.error).c_str(), stderr);
    return kExitBadInput;
  }
  const host::Options& options = *parsed.options;
  if (options.help) {
    std::fputs(host::usage_text().c_str(), stdout);
    return with_standard_output_checked(0);
  }
  if (options.version) {
    std::fputs(host::version_text().c_str(), stdout);
    return with_standard_output_checked(0);
  }
  // A window plays with the player's settings under the command line (`options` is
  // these from here on); headless, with the command line alone, so that a demo plays
  // the same anywhere.
  const std::string settings_path = options.headless ? std::string() : host::settings_path();
  std::vector<std::string> complaints;
  *parsed.options = host::options_for_run(argc, argv, options, settings_path, &complaints);
  for (const std::string& complaint : complaints) {
    std::fprintf(stderr, "brombel: %s\n", complaint.c_str());
  }

  std::string error;
  // The files the run writes; with the demo it reads, no two may be one file.
  std::vector<host::NamedPath> outputs;
  for (const auto& [option, path] :
       {std::pair{"--record", &options.record_path}, std::pair{"--dump", &options.dump_path},
        std::pair{"--screenshot", &options.screenshot_path},
        std::pair{"--gif", &options.gif_path}}) {
    if (path->has_value()) outputs.push_back({option, **path});
  }
  std::vector<host::NamedPath> files;
  if (options.play_path.has_value()) files.push_back({"--play", *options.play_path});
  files.insert(files.end(), outputs.begin(), outputs.end());
  if (!host::check_distinct(files, &error)) return refuse(error);
  std::optional<host::Demo> demo;
  if (options.play_path.has_value()) {
    demo = host::load_demo(*options.play_path, &error);
    if (!demo.has_value()) return refuse(error);
  }
  for (const host::NamedPath& output : outputs) {
    if (!host::check_writable(output.path, &error)) return refuse(error);
  }

  pc::Machine& machine = pc::machine();
  pc::run().data_dirs = host::data_dirs(argv[0]);
  machine.mouse.set_sensitivity_percent(options.sensitivity_percent);
  const host::Demo* playback = demo.has_value() ? &*demo : nullptr;
  int64_t start_time_s = host::start_time_s(options.time_s, playback);
  machine.switch_on_time_s = start_time_s;

  host::DemoRecorder recorder;
  host::Session session(options.frames, playback,
                        options.record_path.has_value() ? &recorder : nullptr);

  std::unique_ptr<pc::Host> pc_host;
  host::WindowSize closed_size;  // the window's, as it closed; kept for the next start
  if (options.headless) {
    pc_host = std::make_unique<host::HeadlessHost>(session);
  } else {
#ifdef BROMBEL_HAVE_WINDOW
    pc_host = host::open_window_host(options, session, &error, &closed_size);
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
  // The game plays on without its logo, and says nothing: the player is told here.
  if (std::optional<std::string> missing = host::missing_logo_message()) {
    std::fprintf(stderr, "brombel: %s\n", missing->c_str());
  }
  // What every end of a run does with its files, and the exit status it makes.
  auto finish_files = [&](std::optional<pc::EndReason> end) {
    const bool capture_asked = options.dump_path.has_value() || options.screenshot_path.has_value();
    int status = host::exit_status_for(end, capture_asked && !host::ended_in_order(end));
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
    // At an orderly end the last picture is kept, after Esc the last one of mode 13h; a
    // run cut short keeps none, and says so.
    if (host::ended_in_order(end)) {
      if (options.dump_path.has_value() && !host::write_dump(machine, *options.dump_path, &error)) {
        std::fprintf(stderr, "brombel: %s\n", error.c_str());
        status = 1;
      }
      if (options.screenshot_path.has_value() &&
          !host::write_screenshot_png(machine, *options.screenshot_path, &error)) {
        std::fprintf(stderr, "brombel: %s\n", error.c_str());
        status = 1;
      }
    } else {
      for (const auto& [what, path] : {std::pair{"dump", &options.dump_path},
                                       std::pair{"screenshot", &options.screenshot_path}}) {
        if (!path->has_value()) continue;
        std::fprintf(stderr, "brombel: no %s written to '%s': the run was cut short by %s\n", what,
                     (*path)->c_str(), host::cut_short_by(*end));
      }
    }
    return status;
  };
#ifdef BROMBEL_HAVE_WINDOW
  if (!options.headless) {
    host::end_run_when_display_is_lost([&](const char* server) {
      std::fprintf(stderr, "brombel: the display went away (its %s closed the connection)\n",
                   server);
      session.finish(pc::EndReason::kDisplayLost);
      return finish_files(pc::EndReason::kDisplayLost);
    });
  }
#endif

  host::install_signal_handlers();
  pc::run().text_out = host::checked_standard_output();
  std::optional<pc::EndReason> end = host::run_game(*pc_host, session);
  // A signal after the last key test (SIGPIPE at the credits) ends the run as much.
  const std::optional<pc::EndReason> late_signal = host::take_signal();
  const bool by_signal = late_signal.has_value() ||
                         (end.has_value() && pc::is_break(*end) && host::ending_signal() != 0);
  if (by_signal) {
    std::fprintf(stderr, "brombel: %s\n", host::signal_end_message(host::ending_signal()).c_str());
  }
  int status = finish_files(end);
  if (late_signal.has_value()) status = 128 + host::ending_signal();
  pc_host.reset();  // the window goes, the desktop gets its mouse back
  if (closed_size.w > 0 && !settings_path.empty() &&
      !host::save_window_size(settings_path, closed_size.w, closed_size.h, &error)) {
    std::fprintf(stderr, "brombel: %s\n", error.c_str());
  }
  // After a signal the message above says what became of the output.
  return by_signal ? status : with_standard_output_checked(status);
}
