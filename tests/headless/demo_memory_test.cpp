// A demo is read a frame at a time as it plays: a run that plays one takes about the
// memory of a run of as many frames without one, however long the demo's file is.
// A memory budget, not a timed test: the two runs go side by side, and each one's peak
// resident size (wait4's rusage of the child, ru_maxrss) is compared with the other's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_files.h"

extern char** environ;

namespace {

// The demo's file holds two million frames, 17 MB of text: the whole of it is read once
// before the run, every line checked, and the run then reads as many frames again as it
// plays. Held whole, the frames alone would be twice the control's memory. Playing all of
// them takes half a minute (a sanitizer's build, minutes), so the runs play the first
// part: in a sanitizer's build a smaller one.
constexpr uint64_t kDemoFrames = 2'000'000;
#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t kPlayedFrames = 100'000;
#else
constexpr uint64_t kPlayedFrames = 500'000;
#endif
constexpr double kBudget = 1.5;  // the player's peak over the control's

// A thousand frames of play, the mouse swept both ways, the button now and then, jitter
// toggled (D); written again and again, they make a long demo quickly.
std::string busy_lines() {
  std::string lines;
  for (int i = 0; i < 1000; ++i) {
    int key = i == 10 || i == 500 ? 'd' : 0;
    lines += std::to_string(key) + " " + std::to_string(i % 23 - 11) + " " +
             std::to_string(i % 17 - 8) + " " + (i % 7 < 2 ? "1" : "0") + "\n";
  }
  return lines;
}

pid_t start(const std::vector<std::string>& args, const std::string& cwd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The child's peak resident size in KiB, once it has exited with status 0; -1 otherwise.
long peak_kib_of(pid_t pid) {
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

TEST(DemoMemory, ALongDemoPlaysInTheMemoryOfARunWithoutOne) {
  test::TempDir dir;
  const std::string demo = dir.file("long.demo");
  {
    int fd = ::open(demo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::string header = "brombel-demo 1\ntime 1734856800\n";
    const std::string lines = busy_lines();
    bool written = ::write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size());
    for (uint64_t i = 0; i < kDemoFrames / 1000 && written; ++i) {
      written = ::write(fd, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
    }
    ::close(fd);
    ASSERT_TRUE(written);
  }
  const std::string frames = std::to_string(kPlayedFrames);
  // Started from this small program, so that neither inherits a larger peak from its
  // parent.
  pid_t control = start({BROMBEL_BINARY, "--headless", "--frames", frames}, dir.path());
  pid_t player =
      start({BROMBEL_BINARY, "--headless", "--play", demo, "--frames", frames}, dir.path());
  ASSERT_GT(control, 0);
  ASSERT_GT(player, 0);
  const long control_kib = peak_kib_of(control);
  const long player_kib = peak_kib_of(player);
  ASSERT_GT(control_kib, 0) << "the control run failed";
  ASSERT_GT(player_kib, 0) << "the run that plays the demo failed";
  EXPECT_LE(static_cast<double>(player_kib), kBudget * static_cast<double>(control_kib))
      << "playing the demo took " << player_kib << " KiB at its peak, a run without one "
      << control_kib << " KiB";
}

}  // namespace
