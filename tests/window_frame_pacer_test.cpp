// The window's refresh schedule: 70 presents a second on an absolute grid, waits
// that end when they were asked to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "hosts/window/frame_pacer.h"

namespace host {
namespace {

constexpr int64_t kMs = 1'000'000;
// The grid worked out independently of the pacer: frame k starts k/70 s in.
int64_t grid_ns(int64_t frame) { return frame * 100'000'000 / 7; }
const int64_t kPeriodNs = grid_ns(1);  // 14,285,714 ns, the period rounded down

// A clock that only moves when the pacer sleeps or presents.
class FakeHost : public FramePacer::Hooks {
 public:
  explicit FakeHost(FramePacer& pacer) : pacer_(pacer) {}

  int64_t now_ns() override { return now_; }
  void sleep_until_ns(int64_t deadline_ns) override {
    if (deadline_ns <= now_) return;
    now_ = deadline_ns;
    if (deadline_ns == late_deadline_ns_) now_ += late_by_ns_;
  }
  void pump_events() override {}
  void present() override {
    presents.push_back({pacer_.next_frame(), now_});
    now_ += present_cost_ns;
  }

  // The sleep until `deadline_ns` wakes `late_by_ns` after it.
  void wake_late(int64_t deadline_ns, int64_t late_by_ns) {
    late_deadline_ns_ = deadline_ns;
    late_by_ns_ = late_by_ns;
  }

  struct Present {
    int64_t frame;
    int64_t at_ns;
  };
  std::vector<Present> presents;
  int64_t present_cost_ns = 0;
  int64_t now_ = 0;

 private:
  FramePacer& pacer_;
  int64_t late_deadline_ns_ = -1;
  int64_t late_by_ns_ = 0;
};

// A wait ends at its deadline, or when a present begun before then is done.
int64_t expected_end_ns(const FakeHost& host, int64_t until_ns) {
  int64_t end_ns = until_ns;
  if (!host.presents.empty() && host.presents.back().at_ns <= until_ns) {
    end_ns = std::max(end_ns, host.presents.back().at_ns + host.present_cost_ns);
  }
  return end_ns;
}

TEST(WindowFramePacer, TenThousandPresentsStayOnTheAbsoluteGrid) {
  FramePacer pacer;
  FakeHost host(pacer);
  host.present_cost_ns = 3 * kMs;
  pacer.wait_until(grid_ns(10'000) - 1, host);

  ASSERT_EQ(host.presents.size(), 10'000u);
  for (int64_t k = 0; k < 10'000; ++k) {
    ASSERT_EQ(host.presents[k].frame, k);
    ASSERT_EQ(host.presents[k].at_ns, grid_ns(k)) << "frame " << k;
  }
  // A rounded period added up 10,000 times would be microseconds off by now.
  EXPECT_EQ(pacer.next_deadline_ns(), 142'857'142'857);
}

TEST(WindowFramePacer, ALateWakeUpDoesNotMoveLaterDeadlines) {
  struct Case {
    int64_t late_by_ns;
    std::vector<int64_t> frames;  // presented from frame 5 on, in order
  };
  const Case cases[] = {
      {kPeriodNs * 3 / 10, {5, 6, 7, 8, 9, 10, 11}},
      {kPeriodNs * 9 / 10, {5, 6, 7, 8, 9, 10, 11}},
      {kPeriodNs * 25 / 10, {5, 6, 7, 8, 9, 10, 11}},  // 6 and 7 at once, then on time
      {kPeriodNs * 105 / 10, {5, 16, 17, 18}},         // too far behind: rejoin the grid
      {kPeriodNs * 40, {5, 46, 47}},
  };
  for (const Case& c : cases) {
    FramePacer pacer;
    FakeHost host(pacer);
    host.present_cost_ns = 1 * kMs;
    host.wake_late(grid_ns(5), c.late_by_ns);
    const int64_t woke_ns = grid_ns(5) + c.late_by_ns;
    pacer.wait_until(grid_ns(c.frames.back()), host);

    std::vector<int64_t> frames;
    for (const FakeHost::Present& p : host.presents) {
      if (p.frame >= 5) frames.push_back(p.frame);
    }
    EXPECT_EQ(frames, c.frames) << "late by " << c.late_by_ns;
    int64_t previous_end_ns = 0;
    for (const FakeHost::Present& p : host.presents) {
      if (p.frame == 5) {
        EXPECT_EQ(p.at_ns, woke_ns);
      } else if (grid_ns(p.frame) > previous_end_ns) {
        EXPECT_EQ(p.at_ns, grid_ns(p.frame)) << "frame " << p.frame;
      } else {
        EXPECT_EQ(p.at_ns, previous_end_ns) << "frame " << p.frame << " caught up at once";
      }
      previous_end_ns = p.at_ns + host.present_cost_ns;
    }
  }
}

TEST(WindowFramePacer, AWaitEndsAtItsOwnDeadlineWhateverPresentingCosts) {
  struct Case {
    int64_t start_ns;
    int64_t wait_ns;
    int64_t present_cost_ns;
  };
  const Case cases[] = {
      {0, 1 * kMs, 0},
      {5 * kMs, 10 * kMs, 9 * kMs},
      {grid_ns(3) - 1, 100 * kMs, 13 * kMs},  // a present falls due at once
      {grid_ns(7) + 1, 1000 * kMs, 6 * kMs},
      {5 * kMs, 0, 4 * kMs},
  };
  for (const Case& c : cases) {
    FramePacer pacer;
    FakeHost host(pacer);
    host.present_cost_ns = c.present_cost_ns;
    pacer.wait_until(c.start_ns, host);  // running on schedule when the wait begins
    host.presents.clear();
    pacer.wait_until(c.start_ns + c.wait_ns, host);
    EXPECT_EQ(host.now_, expected_end_ns(host, c.start_ns + c.wait_ns))
        << "wait " << c.wait_ns << " from " << c.start_ns;
    // Meanwhile every refresh due before the end was shown, each on its deadline.
    for (const FakeHost::Present& p : host.presents) {
      EXPECT_EQ(p.at_ns, grid_ns(p.frame)) << "frame " << p.frame;
    }
    EXPECT_GT(pacer.next_deadline_ns(), c.start_ns + c.wait_ns);
  }
}

TEST(WindowFramePacer, BackToBackWaitsDoNotAddUpWhatPresentingCost) {
  // The game's delay(7) a thousand times over: 7 s, not 7 s plus the presents.
  FramePacer pacer;
  FakeHost host(pacer);
  host.present_cost_ns = 5 * kMs;
  host.wake_late(grid_ns(40), 2 * kMs);
  int64_t until_ns = 0;
  for (int i = 0; i < 1000; ++i) {
    until_ns += 7 * kMs;
    pacer.wait_until(until_ns, host);
    ASSERT_EQ(host.now_, expected_end_ns(host, until_ns)) << "wait " << i;
  }
  // 70 a second for 7 s: frames 0 to 490, the last due at the final deadline itself.
  ASSERT_EQ(host.presents.size(), 491u);
  EXPECT_EQ(host.presents.back().at_ns, grid_ns(490));
}

}  // namespace
}  // namespace host
