#pragma once
// What --frame-stats reports about a window run, from the host's own clock: how long
// the frames took (key test to key test: the game's work and its 10 ms wait, with the
// presents that fell inside it) and how far apart the presents came. Room for the
// periods is made once, up front; recording one allocates nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

class FrameStats {
 public:
  // Room for `capacity` frame periods and as many present periods; later ones are
  // counted but not kept, and the summary says it covers only the first.
  explicit FrameStats(size_t capacity);

  // A key test (a frame begins) at `now_us` of the host clock.
  void key_test(uint64_t now_us);
  // A present ended at `now_us`. True for the first one of the run.
  bool presented(uint64_t now_us);

  // "frame period median 10.08 ms, p99 10.90 ms over 999 frames; present period median
  // 14.29 ms, p99 14.80 ms over 700 presents"; empty when no frame ended. Reorders what
  // it has kept.
  std::string summary();

 private:
  struct Periods {
    std::vector<uint64_t> kept_us;
    uint64_t count = 0;
    std::optional<uint64_t> last_us;  // of the previous event
    void add(uint64_t now_us);
  };

  Periods frames_;
  Periods presents_;
};

// How long ago this process started (its exec), to the kernel's clock tick (so up to a
// tick too long); nothing where /proc cannot tell.
std::optional<uint64_t> process_age_us();

}  // namespace host
