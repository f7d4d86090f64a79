// Presenting a frame at the default window size (scale 3: 960 x 720): the picture
// through the palette, scaled into the window's surface.
//   window/present_whole     the software path drawing all of the window, as after an
//                            expose or a resize: its own work, on SDL's dummy video
//                            driver, whose window surface is plain memory and whose
//                            update does nothing
//   window/present           the same, presenting the pictures of busy play at 70 Hz,
//                            so drawing only what changed since the last present
//   window/present_x11       that whole present on a real X display, the copy to the
//                            server (SDL_UpdateWindowSurfaceRects) included
//   window/present_x11_sdl   the same through SDL's renderer
// The two on X need a display (DISPLAY; bench/window_figures.py starts Xvfb) and skip
// without one. The pictures are the game's own: 200 frames of the busy session
// (bench/busy_input.h) after the first 100, recorded once; present k shows the frame
// the game had drawn by then, k * 100 / 70, round and round.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bench/busy_input.h"
#include "hosts/core/config/options.h"
#include "hosts/window/choose_presenter.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "src/MAIN.h"

namespace {

constexpr int kWindowW = 960;  // 320 x 240 times 3, what brombel opens
constexpr int kWindowH = 720;
constexpr uint64_t kSkipFrames = 100;
constexpr uint64_t kKeptFrames = 200;
constexpr uint64_t kGameFramesPerSecond = 100;  // the game waits 10 ms a frame
constexpr uint64_t kPresentsPerSecond = 70;

using Picture = std::array<uint8_t, pc::kVgaWindowBytes>;

void Repeated(benchmark::internal::Benchmark* b) { b->Repetitions(5)->ReportAggregatesOnly(true); }

// Plays the busy session, keeping the picture at each key test after the first
// kSkipFrames; the wait is virtual.
class RecordingHost : public bench::BusyHost {
 public:
  explicit RecordingHost(std::vector<Picture>* pictures) : pictures_(pictures) {}

  std::optional<pc::EndReason> key_test(pc::Machine& machine) override {
    uint64_t frame = pc::run().frames_begun;
    if (frame >= kSkipFrames) pictures_->push_back(machine.vga_memory);
    if (pictures_->size() == kKeptFrames) return pc::EndReason::kFrameLimit;
    feed_busy(machine, frame);
    return std::nullopt;
  }

 private:
  std::vector<Picture>* pictures_;
};

// The pictures of busy play; the machine is left as the game left it (mode 13h, its
// palette).
const std::vector<Picture>& busy_pictures() {
  static const std::vector<Picture> pictures = [] {
    std::vector<Picture> kept;
    kept.reserve(kKeptFrames);
    RecordingHost host(&kept);
    pc::reset_machine();
    pc::begin_run(host);
    try {
      game::main();
    } catch (const pc::RunEnd&) {
    }
    pc::end_of_run();
    return kept;
  }();
  return pictures;
}

// SDL's video on `driver` and a window of the default size, for one benchmark.
class VideoSession {
 public:
  explicit VideoSession(const char* driver) {
    // Over SDL_VIDEODRIVER too, which names the X driver for the runs on X.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      error_ = std::string("no ") + driver + " video: " + SDL_GetError();
      return;
    }
    window_ = SDL_CreateWindow("Brombel bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kWindowW, kWindowH, 0);
    if (window_ == nullptr) error_ = std::string("no window: ") + SDL_GetError();
  }
  ~VideoSession() {
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  SDL_Window* window() const { return window_; }
  const std::string& error() const { return error_; }

 private:
  SDL_Window* window_ = nullptr;
  std::string error_;
};

void Present(benchmark::State& state, const char* driver, host::Renderer renderer, bool whole) {
  const std::vector<Picture>& pictures = busy_pictures();
  pc::Machine& machine = pc::machine();
  VideoSession video(driver);
  std::string error = video.error();
  std::unique_ptr<host::Presenter> presenter;
  if (error.empty())
    presenter = host::choose_presenter(renderer, video.window(), false, "", &error);
  if (presenter == nullptr || pictures.size() != kKeptFrames) {
    state.SkipWithError(error.empty() ? "the game did not run" : error.c_str());
    return;
  }
  machine.vga_memory = pictures[0];
  presenter->present(machine);  // the surface or the textures are made on the first one
  uint64_t present = 0;
  for (auto _ : state) {
    ++present;
    state.PauseTiming();
    machine.vga_memory =
        pictures[present * kGameFramesPerSecond / kPresentsPerSecond % kKeptFrames];
    if (whole) presenter->window_changed();
    state.ResumeTiming();
    presenter->present(machine);
  }
}
BENCHMARK_CAPTURE(Present, whole, "dummy", host::Renderer::kSoftware, true)
    ->Name("window/present_whole")
    ->Unit(benchmark::kMillisecond)
    ->Apply(Repeated);
BENCHMARK_CAPTURE(Present, busy, "dummy", host::Renderer::kSoftware, false)
    ->Name("window/present")
    ->Unit(benchmark::kMillisecond)
    ->Apply(Repeated);
BENCHMARK_CAPTURE(Present, software_x11, "x11", host::Renderer::kSoftware, false)
    ->Name("window/present_x11")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(Repeated);
BENCHMARK_CAPTURE(Present, renderer_x11, "x11", host::Renderer::kSdl, false)
    ->Name("window/present_x11_sdl")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(Repeated);

}  // namespace
