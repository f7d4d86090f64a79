// A host's refresh schedule: 70 presents a second on an absolute grid, waits
// that end when they were asked to end.
#include "hosts/window/refresh_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace host {
namespace {

constexpr uint64_t kMs = 1'000;
// The grid worked out independently of the pacer: refresh k starts at the first whole
// microsecond at or after k/70 s.
uint64_t grid_us(uint64_t frame) { return (frame * 100'000 + 6) / 7; }
const uint64_t kPeriodUs = grid_us(1);  // 14,286 us, the period rounded up

// A clock that only moves when the pacer sleeps or presents.
class FakeHost : public RefreshPacer::Hooks {
 public:
  explicit FakeHost(RefreshPacer& pacer) : pacer_(pacer) {}

  uint64_t now_us() override { return now_; }
  void sleep_until_us(uint64_t deadline_us) override {
    if (deadline_us <= now_) return;
    now_ = deadline_us;
    if (deadline_us == late_deadline_us_) now_ += late_by_us_;
  }
  void pump_events() override {}
  void present() override {
    presents.push_back({pacer_.next_refresh(), now_});
    now_ += present_cost_us;
  }

  // The sleep until `deadline_us` wakes `late_by_us` after it.
  void wake_late(uint64_t deadline_us, uint64_t late_by_us) {
    late_deadline_us_ = deadline_us;
    late_by_us_ = late_by_us;
  }

  struct Present {
    uint64_t frame;
    uint64_t at_us;
  };
  std::vector<Present> presents;
  uint64_t present_cost_us = 0;
  uint64_t now_ = 0;

 private:
  RefreshPacer& pacer_;
  uint64_t late_deadline_us_ = UINT64_MAX;
  uint64_t late_by_us_ = 0;
};

// A wait ends at its deadline, or when a present begun before then is done.
uint64_t expected_end_us(const FakeHost& host, uint64_t until_us) {
  uint64_t end_us = until_us;
  if (!host.presents.empty() && host.presents.back().at_us <= until_us) {
    end_us = std::max(end_us, host.presents.back().at_us + host.present_cost_us);
  }
  return end_us;
}

TEST(RefreshPacer, TenThousandPresentsStayOnTheAbsoluteGrid) {
  RefreshPacer pacer;
  FakeHost host(pacer);
  host.present_cost_us = 3 * kMs;
  pacer.wait_until(grid_us(10'000) - 1, host);

  ASSERT_EQ(host.presents.size(), 10'000u);
  for (uint64_t k = 0; k < 10'000; ++k) {
    ASSERT_EQ(host.presents[k].frame, k);
    ASSERT_EQ(host.presents[k].at_us, grid_us(k)) << "frame " << k;
  }
  // A rounded period added up 10,000 times would be microseconds off by now.
  EXPECT_EQ(pacer.next_deadline_us(), 142'857'143u);
}

TEST(RefreshPacer, ALateWakeUpDoesNotMoveLaterDeadlines) {
  struct Case {
    uint64_t late_by_us;
    std::vector<uint64_t> frames;  // presented from frame 5 on, in order
  };
  const Case cases[] = {
      {kPeriodUs * 3 / 10, {5, 6, 7, 8, 9, 10, 11}},
      {kPeriodUs * 9 / 10, {5, 6, 7, 8, 9, 10, 11}},
      {kPeriodUs * 25 / 10, {5, 6, 7, 8, 9, 10, 11}},  // 6 and 7 at once, then on time
      {kPeriodUs * 105 / 10, {5, 16, 17, 18}},         // too far behind: rejoin the grid
      {kPeriodUs * 40, {5, 46, 47}},
  };
  for (const Case& c : cases) {
    RefreshPacer pacer;
    FakeHost host(pacer);
    host.present_cost_us = 1 * kMs;
    host.wake_late(grid_us(5), c.late_by_us);
    const uint64_t woke_us = grid_us(5) + c.late_by_us;
    pacer.wait_until(grid_us(c.frames.back()), host);

    std::vector<uint64_t> frames;
    for (const FakeHost::Present& p : host.presents) {
      if (p.frame >= 5) frames.push_back(p.frame);
    }
    EXPECT_EQ(frames, c.frames) << "late by " << c.late_by_us;
    uint64_t previous_end_us = 0;
    for (const FakeHost::Present& p : host.presents) {
      if (p.frame == 5) {
        EXPECT_EQ(p.at_us, woke_us);
      } else if (grid_us(p.frame) > previous_end_us) {
        EXPECT_EQ(p.at_us, grid_us(p.frame)) << "frame " << p.frame;
      } else {
        EXPECT_EQ(p.at_us, previous_end_us) << "frame " << p.frame << " caught up at once";
      }
      previous_end_us = p.at_us + host.present_cost_us;
    }
  }
}

TEST(RefreshPacer, AWaitEndsAtItsOwnDeadlineWhateverPresentingCosts) {
  struct Case {
    uint64_t start_us;
    uint64_t wait_us;
    uint64_t present_cost_us;
  };
  const Case cases[] = {
      {0, 1 * kMs, 0},
      {5 * kMs, 10 * kMs, 9 * kMs},
      {grid_us(3) - 1, 100 * kMs, 13 * kMs},  // a present falls due at once
      {grid_us(7) + 1, 1000 * kMs, 6 * kMs},
      {5 * kMs, 0, 4 * kMs},
  };
  for (const Case& c : cases) {
    RefreshPacer pacer;
    FakeHost host(pacer);
    host.present_cost_us = c.present_cost_us;
    pacer.wait_until(c.start_us, host);  // running on schedule when the wait begins
    host.presents.clear();
    pacer.wait_until(c.start_us + c.wait_us, host);
    EXPECT_EQ(host.now_, expected_end_us(host, c.start_us + c.wait_us))
        << "wait " << c.wait_us << " from " << c.start_us;
    // Meanwhile every refresh due before the end was shown, each on its deadline.
    for (const FakeHost::Present& p : host.presents) {
      EXPECT_EQ(p.at_us, grid_us(p.frame)) << "frame " << p.frame;
    }
    EXPECT_GT(pacer.next_deadline_us(), c.start_us + c.wait_us);
  }
}

TEST(RefreshPacer, BackToBackWaitsDoNotAddUpWhatPresentingCost) {
  // The game's delay(7) a thousand times over: 7 s, not 7 s plus the presents.
  RefreshPacer pacer;
  FakeHost host(pacer);
  host.present_cost_us = 5 * kMs;
  host.wake_late(grid_us(40), 2 * kMs);
  uint64_t until_us = 0;
  for (int i = 0; i < 1000; ++i) {
    until_us += 7 * kMs;
    pacer.wait_until(until_us, host);
    ASSERT_EQ(host.now_, expected_end_us(host, until_us)) << "wait " << i;
  }
  // 70 a second for 7 s: frames 0 to 490, the last due at the final deadline itself.
  ASSERT_EQ(host.presents.size(), 491u);
  EXPECT_EQ(host.presents.back().at_us, grid_us(490));
}

}  // namespace
}  // namespace host
