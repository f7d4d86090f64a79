// Headless throughput: the brombel program playing a long busy demo with no window, as
// fast as it goes, from spawn to exit (start-up and reading the demo included). Two
// figures: frames per second of the clock on the wall, and frames per second of the
// processor time the program got. The second is the program's own speed; the first
// falls as soon as other work on the machine takes the processor away from it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "bench/busy_input.h"

extern char** environ;

namespace {

// The exit status of `args` run with no standard streams, or -1 when it cannot start;
// *cpu_seconds gets the processor time it used, user and system.
int run_quietly(const std::vector<std::string>& args, double* cpu_seconds) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  pid_t pid = 0;
  int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return -1;
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return -1;
  }
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  *cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void HeadlessThroughput(benchmark::State& state) {
  const uint64_t frames = static_cast<uint64_t>(state.range(0));
  const std::string demo =
      std::string(BENCH_DATA_DIR) + "/busy-" + std::to_string(frames) + ".demo";
  if (access(demo.c_str(), R_OK) != 0 && !bench::write_busy_demo(demo, frames, 0)) {
    state.SkipWithError(("cannot write " + demo).c_str());
    return;
  }
  const std::vector<std::string> command = {BROMBEL_BINARY, "--headless", "--play", demo};
  std::vector<double> wall, cpu;
  for (auto _ : state) {
    double cpu_seconds = 0;
    auto start = std::chrono::steady_clock::now();
    int status = run_quietly(command, &cpu_seconds);
    auto stop = std::chrono::steady_clock::now();
    if (status != 0) {
      state.SkipWithError(("brombel exited with status " + std::to_string(status)).c_str());
      return;
    }
    wall.push_back(std::chrono::duration<double>(stop - start).count());
    cpu.push_back(cpu_seconds);
    state.SetIterationTime(wall.back());
  }
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["frames_per_second"] = static_cast<double>(frames) / median(wall);
  state.counters["frames_per_cpu_second"] = static_cast<double>(frames) / median(cpu);
}
BENCHMARK(HeadlessThroughput)
    ->Name("headless/throughput")
    ->Arg(200000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
