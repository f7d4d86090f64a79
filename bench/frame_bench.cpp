// The work of one frame: the real game (game::main) on the virtual PC, fed a busy session
// at every key test. The ten-millisecond wait is virtual, so what is timed is the
// frame's own work: everything from one key test to the next.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/busy_input.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "src/MAIN.h"

namespace {

using Clock = std::chrono::steady_clock;

// Feeds the busy session and notes how long each frame took, key test to key test.
class FrameTimingHost : public bench::BusyHost {
 public:
  explicit FrameTimingHost(std::vector<double>* frame_ns) : frame_ns_(frame_ns) {}

  std::optional<pc::EndReason> key_test(pc::Machine& machine) override {
    Clock::time_point now = Clock::now();
    uint64_t frame = pc::run().frames_begun;  // frames already run
    if (frame > 0) {
      (*frame_ns_)[frame - 1] = std::chrono::duration<double, std::nano>(now - started_).count();
    }
    if (frame == frame_ns_->size()) return pc::EndReason::kFrameLimit;
    started_ = now;
    feed_busy(machine, frame);
    return std::nullopt;
  }

 private:
  std::vector<double>* frame_ns_;
  Clock::time_point started_;
};

double percentile(std::vector<double> values, double fraction) {
  size_t at = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
  return values[at];
}

// One iteration is one run of the game, switch-on to the key test after the last frame;
// its time is the median frame of the run. The counters are over every frame timed.
// The number of runs is fixed: the iteration time is that of one frame, from which the
// library would work out far too many runs.
void GameFrame(benchmark::State& state) {
  const size_t frames = static_cast<size_t>(state.range(0));
  std::vector<double> run(frames);
  std::vector<double> all;
  for (auto _ : state) {
    FrameTimingHost host(&run);
    pc::reset_machine();
    pc::begin_run(host);
    try {
      game::main();
    } catch (const pc::RunEnd&) {
    }
    pc::end_of_run();
    state.SetIterationTime(percentile(run, 0.5) * 1e-9);
    all.insert(all.end(), run.begin(), run.end());
  }
  if (all.empty()) return;
  double mean = 0;
  for (double ns : all) mean += ns;
  mean /= static_cast<double>(all.size());
  state.counters["frames"] = static_cast<double>(all.size());
  state.counters["median_ns"] = percentile(all, 0.5);
  state.counters["mean_ns"] = mean;
  state.counters["p99_ns"] = percentile(all, 0.99);
  state.counters["max_ns"] = *std::max_element(all.begin(), all.end());
}

BENCHMARK(GameFrame)
    ->Name("game/frame")
    ->Arg(1000)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
