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

// How many refreshes start at or before `t_us`.
size_t refreshes_by(uint64_t t_us) {
  size_t n = 0;
  while (grid_us(n) <= t_us) ++n;
  return n;
}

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

// The game's frame loop on a scripted clock: the key test (where a refresh that fell
// between the last wait and now is shown), the drawing, then delay(). Each present
// notes the picture the machine held: the number of the last frame drawn.
class ScriptedGame : public RefreshPacer::Hooks {
 public:
  explicit ScriptedGame(RefreshPacer& pacer) : pacer_(pacer) {}

  uint64_t now_us() override { return now_; }
  void sleep_until_us(uint64_t deadline_us) override {
    if (deadline_us <= now_) return;
    now_ = deadline_us;
    ++sleeps;
  }
  void pump_events() override {}
  void present() override { presents.push_back({pacer_.next_refresh(), now_, drawn_}); }

  // One frame: `late_us` after the last wait's end the key test, `draw_us` of drawing,
  // then a delay of `delay_us`.
  void frame(uint64_t late_us, uint64_t draw_us, uint64_t delay_us) {
    now_ += late_us;
    key_tests.push_back(now_);
    pacer_.present_if_due(*this);
    now_ += draw_us;
    drawn_ = static_cast<int>(key_tests.size()) - 1;
    wait_starts.push_back(now_);
    pacer_.wait_after_drawing(now_ + delay_us, *this);
  }

  // The picture on the machine at `t_us`: that of the last frame whose key test came
  // before then (a refresh at a key test's moment shows the frame before it).
  int picture_at(uint64_t t_us) const {
    int frame = -1;
    for (size_t f = 0; f < key_tests.size() && key_tests[f] < t_us; ++f)
      frame = static_cast<int>(f);
    return frame;
  }

  struct Present {
    uint64_t refresh;
    uint64_t at_us;
    int picture;
  };
  std::vector<Present> presents;
  std::vector<uint64_t> key_tests;
  std::vector<uint64_t> wait_starts;
  int sleeps = 0;
  uint64_t now_ = 0;

 private:
  RefreshPacer& pacer_;
  int drawn_ = -1;
};

TEST(RefreshPacer, TheGamesFramesShowEachRefreshWhenTheWaitHoldingItBegins) {
  struct Case {
    const char* name;
    uint64_t late_us;  // from a wait's end to the next key test
    uint64_t draw_us;
    uint64_t delay_us;
  };
  const Case cases[] = {
      {"the game's pace", 60, 15, 10 * kMs},
      {"a slow drawing", 300, 2 * kMs, 10 * kMs},
      {"wake-ups half a refresh late", kPeriodUs / 2, 20, 10 * kMs},
      {"a delay of a refresh and more", 40, 10, 30 * kMs},
      {"the key test on a deadline", grid_us(1) - 10 * kMs, 0, 10 * kMs},
  };
  for (const Case& c : cases) {
    RefreshPacer pacer;
    ScriptedGame game(pacer);
    for (int f = 0; f < 400; ++f) game.frame(c.late_us, c.draw_us, c.delay_us);
    SCOPED_TRACE(c.name);

    // The sinks' side: every refresh up to the last wait's end, once, in order, each
    // with the picture the machine held at its own moment.
    const uint64_t end_us = game.now_;
    ASSERT_EQ(game.presents.size(), refreshes_by(end_us));
    for (size_t i = 0; i < game.presents.size(); ++i) {
      const ScriptedGame::Present& p = game.presents[i];
      ASSERT_EQ(p.refresh, i);
      ASSERT_EQ(p.picture, game.picture_at(grid_us(p.refresh))) << "refresh " << p.refresh;
    }
    // When: a refresh inside a frame's delay is shown as the delay begins; a later
    // one in the same delay on its deadline; one that fell before a wait began, at
    // once (at the key test or the wait's start).
    for (const ScriptedGame::Present& p : game.presents) {
      const uint64_t due_us = grid_us(p.refresh);
      size_t f = 0;
      while (f + 1 < game.wait_starts.size() && game.key_tests[f + 1] < due_us) ++f;
      const uint64_t wait_start = game.wait_starts[f];
      const uint64_t wait_end = wait_start + c.delay_us;
      uint64_t expected_us = 0;
      if (due_us <= game.key_tests[f]) {
        expected_us = game.key_tests[f];  // overdue at the first key test
      } else if (due_us <= wait_start) {
        expected_us = wait_start;  // fell in the drawing: shown when it is done
      } else if (due_us <= wait_end && (p.refresh == 0 || grid_us(p.refresh - 1) <= wait_start)) {
        expected_us = wait_start;  // the first refresh of the delay: at its beginning
      } else if (due_us <= wait_end) {
        expected_us = due_us;  // a later one in the same delay
      } else {
        expected_us = game.key_tests[f + 1];  // between the delay's end and a key test
      }
      EXPECT_EQ(p.at_us, expected_us) << "refresh " << p.refresh;
    }
    // The game's 10 ms delay holds a refresh at most: one sleep a frame, not two.
    if (c.delay_us < kPeriodUs) {
      EXPECT_EQ(game.sleeps, 400);
    }
  }
}

}  // namespace
}  // namespace host
