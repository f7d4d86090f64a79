// The brombel program: reads the host's options, builds the PC and a host to put it
// on, and runs the game.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/core/config/options.h"
#include "hosts/core/config/settings.h"
#include "hosts/core/demo/demo.h"
#include "hosts/core/files/std_streams.h"
#include "hosts/core/run/data_dirs.h"
#include "hosts/core/run/logo_check.h"
#include "hosts/core/run/run.h"
#include "hosts/core/run/session.h"
#include "hosts/core/run/signals.h"
#include "hosts/headless/headless_host.h"
#include "hosts/played_demo.h"
#include "hosts/replay_link.h"
#include "hosts/run_outputs.h"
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

// --replay-link: the link on standard output, and when it is too long to be given to
// --play as it is, how to play it.
int print_replay_link(const std::string& path) {
  std::string error;
  std::optional<std::string> fragment = host::replay_fragment_of_file(path, &error);
  if (!fragment.has_value()) return refuse(error);
  std::fputs((*fragment + "\n").c_str(), stdout);
  if (!host::fits_in_one_argument(*fragment)) {
    std::fprintf(stderr,
                 "brombel: the link is %zu bytes, longer than one argument may be (%zu): "
                 "saved in a file, it plays with 'brombel --play FILE', or piped, with "
                 "'brombel --play -'\n",
                 fragment->size(), host::kMaxArgumentBytes - 1);
  }
  return with_standard_output_checked(0);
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
  const host::Options& command_line = *parsed.options;
  if (command_line.help) {
    std::fputs(host::usage_text().c_str(), stdout);
    return with_standard_output_checked(0);
  }
  if (command_line.version) {
    std::fputs(host::version_text().c_str(), stdout);
    return with_standard_output_checked(0);
  }
  if (command_line.replay_link_path.has_value()) {
    return print_replay_link(*command_line.replay_link_path);
  }
  // A window plays with the player's settings under the command line; headless, with
  // the command line alone, so that a demo plays the same anywhere.
  const std::string settings_path = command_line.headless ? std::string() : host::settings_path();
  std::vector<std::string> complaints;
  const host::Options options =
      host::options_for_run(argc, argv, command_line, settings_path, &complaints);
  for (const std::string& complaint : complaints) {
    std::fprintf(stderr, "brombel: %s\n", complaint.c_str());
  }

  std::string error;
  // The files the run writes; with the demo it reads, no two may be one file.
  // A replay link is no file: there is nothing for an output to overwrite.
  host::RunOutputs outputs(options);
  const std::optional<std::string> played =
      options.play_path.has_value() ? host::played_file(*options.play_path) : std::nullopt;
  if (!outputs.check_distinct(played, &error)) return refuse(error);
  // The whole demo is checked here, before anything runs; the run reads it again.
  std::unique_ptr<host::DemoStream> demo;
  if (options.play_path.has_value()) {
    demo = host::open_played_demo(*options.play_path, &error);
    if (demo == nullptr) return refuse(error);
  }
  if (!outputs.check_writable(&error)) return refuse(error);

  pc::Machine& machine = pc::machine();
  pc::run().data_dirs = host::data_dirs(argv[0]);
  machine.mouse.set_sensitivity_percent(options.sensitivity_percent);
  host::DemoStream* playback = demo.get();
  int64_t start_time_s = host::start_time_s(options.time_s, playback);
  machine.switch_on_time_s = start_time_s;

  host::Session session(options.frames, playback, nullptr);  // the outputs join it below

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

  if (!outputs.open(session, start_time_s, &error)) return refuse(error);
  // The status once the run and its files are finished: a display that stops answering
  // while the window closes ends the process with it.
  std::optional<int> finished_status;
  // The game plays on without its logo, and says nothing: the player is told here.
  if (std::optional<std::string> missing = host::missing_logo_message()) {
    std::fprintf(stderr, "brombel: %s\n", missing->c_str());
  }
#ifdef BROMBEL_HAVE_WINDOW
  if (!options.headless) {
    host::end_run_when_display_is_lost([&](pc::EndReason reason, const std::string& what_happened) {
      if (finished_status.has_value()) return *finished_status;  // only the window was left
      std::fprintf(stderr, "brombel: %s\n", what_happened.c_str());
      session.finish(reason);
      return outputs.finish(reason, machine);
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
  int status = outputs.finish(end, machine);
  // The demo's file changed under the run (checked whole at the start): it stopped at
  // the first frame it could not read, and a script must not take that for its end.
  if (demo != nullptr && !demo->error().empty()) {
    std::fprintf(stderr, "brombel: %s\n", demo->error().c_str());
    if (status == 0) status = 1;
  }
  if (late_signal.has_value()) status = 128 + host::ending_signal();
  finished_status = status;
  pc_host.reset();  // the window goes (keeping its size), the desktop gets its mouse back
  // A window was there: the settings file, if the player has none yet, for them to edit.
  if (!host::write_settings_once(settings_path, &error)) {
    std::fprintf(stderr, "brombel: %s\n", error.c_str());
  }
  // After a signal the message above says what became of the output.
  return by_signal ? status : with_standard_output_checked(status);
}
