// --frame-stats' figures: the periods between key tests and between presents, their
// median and 99th percentile, from timestamps handed in (no clock is read here).
#include "hosts/window/frame_stats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace host {
namespace {

constexpr uint64_t kUs = 1;
constexpr uint64_t kMs = 1'000;

TEST(WindowFrameStats, SaysNothingBeforeAFrameHasEnded) {
  FrameStats stats(10);
  EXPECT_EQ(stats.summary(), "");
  stats.key_test(5 * kMs);
  stats.presented(6 * kMs);
  EXPECT_EQ(stats.summary(), "");  // one key test is no period yet
}

TEST(WindowFrameStats, MedianAndNinetyNinthPercentileOfThePeriods) {
  FrameStats stats(1000);
  // 101 key tests: 100 periods, 97 of 10.1 ms, then 10.5, 11.0 and one of 30 ms.
  uint64_t now = 7 * kMs;  // the clock need not start at 0
  stats.key_test(now);
  for (int i = 0; i < 97; ++i) stats.key_test(now += 10 * kMs + 100 * kUs);
  stats.key_test(now += 10 * kMs + 500 * kUs);
  stats.key_test(now += 11 * kMs);
  stats.key_test(now += 30 * kMs);
  // Presents 14.29 ms apart but for one late one.
  uint64_t shown = 0;
  EXPECT_TRUE(stats.presented(shown));
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(stats.presented(shown += 14'290 * kUs));
  EXPECT_FALSE(stats.presented(shown += 20 * kMs));
  EXPECT_EQ(stats.summary(),
            "frame period median 10.10 ms, p99 11.00 ms over 100 frames; "
            "present period median 14.29 ms, p99 20.00 ms over 10 presents");
}

TEST(WindowFrameStats, KeepsOnlyWhatItMadeRoomFor) {
  FrameStats stats(3);
  uint64_t now = 0;
  stats.key_test(now);
  for (uint64_t period_ms : {10, 12, 11, 50, 50}) stats.key_test(now += period_ms * kMs);
  EXPECT_EQ(stats.summary(), "frame period median 11.00 ms, p99 12.00 ms over the first 3 frames");
}

TEST(WindowFrameStats, TheProcessStartedBeforeNow) {
  std::optional<uint64_t> age_us = process_age_us();
  ASSERT_TRUE(age_us.has_value());
  EXPECT_LT(*age_us, uint64_t{24} * 3600 * 1'000'000);  // read as ticks, not as seconds
}

}  // namespace
}  // namespace host
