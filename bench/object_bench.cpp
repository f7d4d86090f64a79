// The game's objects one at a time, on a machine switched on in mode 13h with nothing
// else running: what each costs a frame.
#include <benchmark/benchmark.h>

#include "platform/machine.h"
#include "platform/services.h"
#include "src/MAIN.h"

namespace {

// Five runs of each, of which the table takes the median.
void Repeated(benchmark::internal::Benchmark* b) { b->Repetitions(5)->ReportAggregatesOnly(true); }

void power_on_13h() {
  pc::end_of_run();
  pc::reset_machine();
  pc::bios_set_video_mode(0x13);
}

// One frame of the star field: 500 stars erased, moved and drawn.
void StarsPlot(benchmark::State& state, bool jitter) {
  power_on_13h();
  stars field;
  field.changepal(1, 1, 1);
  if (jitter) field.drugtoggle();
  for (auto _ : state) {
    field.plot();
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(StarsPlot, still, false)
    ->Name("stars/plot")
    ->Unit(benchmark::kMicrosecond)
    ->Apply(Repeated);
BENCHMARK_CAPTURE(StarsPlot, jitter, true)
    ->Name("stars/plot_jitter")
    ->Unit(benchmark::kMicrosecond)
    ->Apply(Repeated);

// One move of the ship: its 32 lines wiped and drawn again a step over. The steps go
// back and forth, so every one of them moves the ship.
void ShipMove(benchmark::State& state, bool sideways) {
  power_on_13h();
  ship player;
  player.plot();
  float step = 0.2f;
  for (auto _ : state) {
    if (sideways) {
      player.movex(step);
    } else {
      player.movey(step);
    }
    step = -step;
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(ShipMove, x, true)
    ->Name("ship/movex")
    ->Unit(benchmark::kMicrosecond)
    ->Apply(Repeated);
BENCHMARK_CAPTURE(ShipMove, y, false)
    ->Name("ship/movey")
    ->Unit(benchmark::kMicrosecond)
    ->Apply(Repeated);

// One frame of the enemy: eight points a step nearer. It is put back at its start
// before it has gone far past the eye, so every frame projects points worth drawing.
void EnemyPlot(benchmark::State& state) {
  power_on_13h();
  MyFirstEnemy enemy(0.0f, 0.0f, 0.0f, 1);
  for (auto _ : state) {
    enemy.plot();
    if (enemy.currentZ < -600.0f) enemy.currentZ = 0.0f;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(EnemyPlot)->Name("enemy/plot")->Unit(benchmark::kNanosecond)->Apply(Repeated);

// One frame of the shots as the game plots them: all ten slots, three shots in flight
// at different depths. A shot that ends is fired again at once, as a held-down rhythm
// of clicks would.
void ShotsPlot(benchmark::State& state) {
  power_on_13h();
  shot shots[10];
  constexpr int kInFlight = 3;
  for (int q = 0; q < kInFlight; ++q) shots[q].newvalue(-1.0f, 1.0f, -234.0f + 150.0f * q, 0);
  for (auto _ : state) {
    for (int q = 0; q < 10; ++q) {
      shots[q].plot();
      if (q < kInFlight && shots[q].end() != 0) shots[q].newvalue(-1.0f, 1.0f, -234.0f, 0);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ShotsPlot)->Name("shots/plot_ten")->Unit(benchmark::kNanosecond)->Apply(Repeated);

}  // namespace
