// The page's delays on timers that wake off the moment asked for: each deadline counts
// from when the last delay should have ended, so the game keeps its pace.
#include "hosts/web/delay_deadlines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace host {
namespace {

constexpr uint64_t kFrameDelayUs = 10'000;  // the game's delay(10)
constexpr uint64_t kGameWorkUs = 300;       // its work between two delays

TEST(WebDelayDeadlines, ARunOfDelaysKeepsItsLengthWhateverTheTimersMissBy) {
  // How far each timer wakes from its deadline, in turn: on time, always late, late
  // by turns, sometimes early.
  const std::vector<std::vector<int64_t>> patterns = {
      {0}, {1'300}, {200, 2'500}, {-400, 900}, {4'000, 0, 0}};
  constexpr int kDelays = 1'000;
  for (const std::vector<int64_t>& misses : patterns) {
    DelayDeadlines delays;
    uint64_t now_us = 0;
    int64_t last_miss = 0;
    for (int i = 0; i < kDelays; ++i) {
      now_us += kGameWorkUs;
      uint64_t deadline = delays.deadline_us(now_us, kFrameDelayUs);
      last_miss = misses[static_cast<size_t>(i) % misses.size()];
      uint64_t woke = static_cast<uint64_t>(static_cast<int64_t>(deadline) + last_miss);
      now_us = std::max(now_us, woke);  // a deadline already past returns at once
      delays.ended(deadline, now_us);
    }
    uint64_t expected_us = kDelays * (kGameWorkUs + kFrameDelayUs);
    EXPECT_LE(std::llabs(static_cast<long long>(now_us - expected_us) - last_miss), 1)
        << "timers missing by " << misses.front() << " us first";
  }
}

TEST(WebDelayDeadlines, TheNextDelayMakesUpTheLastOnesMissButNoMoreThanItsShare) {
  const struct {
    int64_t missed_us;  // how late the last delay ended (early when negative)
    uint64_t next_us;   // how long the next one then lasts
  } cases[] = {
      {0, kFrameDelayUs},
      {1'300, kFrameDelayUs - 1'300},
      {-2'000, kFrameDelayUs + 2'000},
      {500'000, kFrameDelayUs - DelayDeadlines::kMaxMakeUpUs},   // a stall
      {-500'000, kFrameDelayUs + DelayDeadlines::kMaxMakeUpUs},  // a clock that jumped
  };
  for (const auto& c : cases) {
    DelayDeadlines delays;
    constexpr uint64_t kStartUs = 1'000'000;
    uint64_t deadline = delays.deadline_us(kStartUs, kFrameDelayUs);
    uint64_t ended = static_cast<uint64_t>(static_cast<int64_t>(deadline) + c.missed_us);
    delays.ended(deadline, ended);
    EXPECT_EQ(delays.deadline_us(ended, kFrameDelayUs) - ended, c.next_us)
        << "after a miss of " << c.missed_us << " us";
  }
}

TEST(WebDelayDeadlines, ADeadlineIsNeverBeforeTheClocksStart) {
  DelayDeadlines delays;
  delays.ended(20'000, 25'000);  // 5 ms late
  EXPECT_EQ(delays.deadline_us(0, 1'000), 0u) << "a 1 ms delay that is owed 5 ms";
}

}  // namespace
}  // namespace host
