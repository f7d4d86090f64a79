// What --dump and --screenshot keep, however a run ends: at an orderly end the last
// picture (after Esc, the last one mode 13h showed, since the text screen has none);
// at a run cut short nothing, a line on stderr saying so and a status that is not 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

extern char** environ;

namespace {

using test::ProgramResult;
using test::read_file;

constexpr uint8_t kEsc = 27;
constexpr uint8_t kCtrlC = 3;  // a ^C in a demo is the break DOS acts on

ProgramResult brombel(const std::vector<std::string>& options, const std::string& cwd) {
  std::vector<std::string> args = {BROMBEL_BINARY};
  args.insert(args.end(), options.begin(), options.end());
  return test::run_program(args, cwd);
}

std::string demo_header(int64_t time_s) {
  return "brombel-demo 1\ntime " + std::to_string(time_s) + "\n";
}

// The ship sweeps right and down and fires every other pair of frames, so no two
// frames leave the same picture; the last frame reads `last_key` and moves as the rest.
std::string session(int frames, uint8_t last_key) {
  std::string demo = demo_header(42);
  for (int i = 0; i < frames; ++i) {
    const int key = i == frames - 1 ? last_key : 0;
    demo += std::to_string(key) + " 9 4 " + std::to_string((i % 4) < 2 ? 1 : 0) + "\n";
  }
  return demo;
}

// Where a tool is on PATH, as a shell would find it; empty when it is not there.
std::string on_path(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/" + tool;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

void expect_valid_png(const std::string& path) {
  const std::string pngcheck = on_path("pngcheck");
  if (pngcheck.empty()) {
    ADD_FAILURE() << "no pngcheck: run scripts/install-deps.sh test";
    return;
  }
  ProgramResult check = test::run_program({pngcheck, "-q", path}, ".");
  EXPECT_EQ(check.exit_status, 0) << check.out << check.err;
}

struct Capture {
  const char* option;
  const char* extension;
};
const Capture kCaptures[] = {{"--dump", ".bin"}, {"--screenshot", ".png"}};

TEST(EndCaptures, AfterEscTheyKeepTheLastPictureOfMode13h) {
  test::TempDir dir;
  constexpr int kFrames = 60;
  test::write_file(dir.file("esc.demo"), session(kFrames, kEsc));
  // The same frames without the Esc: the Esc frame is played whole, so this demo's end
  // shows the very picture the player last saw before the text screen came back.
  test::write_file(dir.file("plain.demo"), session(kFrames, 0));
  for (const Capture& capture : kCaptures) {
    SCOPED_TRACE(capture.option);
    const std::string esc_file = std::string("esc") + capture.extension;
    const std::string plain_file = std::string("plain") + capture.extension;
    const std::string earlier_file = std::string("earlier") + capture.extension;
    ProgramResult esc =
        brombel({"--headless", "--play", "esc.demo", capture.option, esc_file}, dir.path());
    ASSERT_EQ(esc.exit_status, 0) << esc.err;
    EXPECT_EQ(esc.out.rfind("Brombel", 0), 0u) << "the game ended itself: " << esc.out;
    ProgramResult plain =
        brombel({"--headless", "--play", "plain.demo", capture.option, plain_file}, dir.path());
    ASSERT_EQ(plain.exit_status, 0) << plain.err;
    ProgramResult earlier = brombel({"--headless", "--play", "plain.demo", "--frames",
                                     std::to_string(kFrames - 1), capture.option, earlier_file},
                                    dir.path());
    ASSERT_EQ(earlier.exit_status, 0) << earlier.err;

    const std::string kept = read_file(dir.file(esc_file));
    ASSERT_FALSE(kept.empty());
    EXPECT_TRUE(kept == read_file(dir.file(plain_file))) << "not the last picture of mode 13h";
    EXPECT_FALSE(kept == read_file(dir.file(earlier_file))) << "the Esc frame is not in it";
  }
  // The dump's layout is the one of every dump: the picture, then the star ramp's DAC.
  const std::string dump = read_file(dir.file("esc.bin"));
  ASSERT_EQ(dump.size(), 64000u + 768u);
  EXPECT_EQ(dump[64000 + 3 * 255], 63);
  EXPECT_EQ(dump[64000 + 3 * 128], 0);
  expect_valid_png(dir.file("esc.png"));
}

// The README's pair: a session recorded as it is played and ended with Esc, then
// played back headless to a screenshot. Headless stands in for the window here: both
// record what the game read, line for line.
TEST(EndCaptures, TheReadmesRecordedSessionPlaysBackToAScreenshot) {
  test::TempDir dir;
  test::write_file(dir.file("played.demo"), session(90, kEsc));
  ProgramResult recorded = brombel({"--headless", "--play", "played.demo", "--record",
                                    "session.demo", "--screenshot", "seen.png"},
                                   dir.path());
  ASSERT_EQ(recorded.exit_status, 0) << recorded.err;
  ASSERT_EQ(read_file(dir.file("session.demo")), read_file(dir.file("played.demo")));

  ProgramResult replayed =
      brombel({"--headless", "--play", "session.demo", "--screenshot", "end.png"}, dir.path());
  EXPECT_EQ(replayed.exit_status, 0) << replayed.err;
  ASSERT_TRUE(test::file_exists(dir.file("end.png"))) << replayed.err;
  EXPECT_TRUE(read_file(dir.file("end.png")) == read_file(dir.file("seen.png")));
  expect_valid_png(dir.file("end.png"));
}

// The brombel program started and not yet waited for, printing into files of its own.
class StartedProgram {
 public:
  StartedProgram(const std::vector<std::string>& options, const std::string& cwd) {
    std::vector<std::string> args = {BROMBEL_BINARY};
    args.insert(args.end(), options.begin(), options.end());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, capture_.file("out").c_str(), O_WRONLY | O_CREAT,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, capture_.file("err").c_str(), O_WRONLY | O_CREAT,
                                     0644);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ > 0) pid_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  }
  ~StartedProgram() {
    if (pid_fd_ >= 0) ::close(pid_fd_);
  }
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  bool started() const { return pid_ > 0 && pid_fd_ >= 0; }

  // Blocks until the file at `path` in `folder` is longer than `bytes`, woken by each
  // change in the folder; false when the program ends first.
  bool wait_for_growth(const std::string& folder, const std::string& path, uintmax_t bytes) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MODIFY) < 0) {
      if (watch >= 0) ::close(watch);
      return false;
    }
    bool grown = false;
    for (;;) {
      // Looked at after the watch is set, so no growth falls between look and wait.
      std::error_code missing;
      const uintmax_t size = std::filesystem::file_size(path, missing);
      if (!missing && size > bytes) {
        grown = true;
        break;
      }
      pollfd waits[] = {{watch, POLLIN, 0}, {pid_fd_, POLLIN, 0}};
      if (::poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN) != 0) break;
      alignas(inotify_event) char events[4096];
      if (::read(watch, events, sizeof events) < 0) break;
    }
    ::close(watch);
    return grown;
  }

  void send(int signal_number) { ::kill(pid_, signal_number); }

  ProgramResult wait() {
    ProgramResult result;
    int status = 0;
    if (::waitpid(pid_, &status, 0) == pid_) {
      result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    result.out = read_file(capture_.file("out"));
    result.err = read_file(capture_.file("err"));
    return result;
  }

 private:
  test::TempDir capture_;
  pid_t pid_ = -1;
  int pid_fd_ = -1;
};

TEST(EndCaptures, ARunCutShortWritesNoneSaysSoAndExitsWithItsBreaksStatus) {
  test::TempDir dir;
  // Far more frames than a run plays before its signal, so the signal is what ends it.
  const std::string long_demo = session(300000, 0);
  test::write_file(dir.file("long.demo"), long_demo);
  test::write_file(dir.file("ctrl_c.demo"), session(30, kCtrlC));
  struct Case {
    const char* name;
    const char* demo;
    int signal_number;  // sent once the run is playing; 0 for none
    int exit_status;
    const char* cause;  // how stderr names what cut the run short
  };
  const Case cases[] = {
      {"a ^C in the demo", "ctrl_c.demo", 0, 130, "a break"},
      {"SIGINT", "long.demo", SIGINT, 130, "a break"},
      {"SIGTERM", "long.demo", SIGTERM, 143, "SIGTERM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string recording = std::string(c.name) + ".demo";
    StartedProgram run({"--headless", "--play", c.demo, "--record", recording, "--dump", "cut.bin",
                        "--screenshot", "cut.png"},
                       dir.path());
    ASSERT_TRUE(run.started());
    if (c.signal_number != 0) {
      // A frame in the recording: the run is playing, its signal handlers are in place.
      const bool playing =
          run.wait_for_growth(dir.path(), dir.file(recording), demo_header(42).size());
      EXPECT_TRUE(playing) << "the run ended before it recorded a frame";
      if (playing) run.send(c.signal_number);
    }
    ProgramResult ended = run.wait();
    EXPECT_EQ(ended.exit_status, c.exit_status) << ended.err;
    EXPECT_EQ(ended.out, "") << "no credits: the game did not end itself";
    for (const char* said :
         {"no dump written to 'cut.bin'", "no screenshot written to 'cut.png'"}) {
      EXPECT_NE(ended.err.find(std::string(said) + ": the run was cut short by " + c.cause),
                std::string::npos)
          << ended.err;
    }
    EXPECT_FALSE(test::file_exists(dir.file("cut.bin")));
    EXPECT_FALSE(test::file_exists(dir.file("cut.png")));
  }
}

}  // namespace
