// The refresh grid at its edges: bit 3 rises at the first whole microsecond of each
// refresh and falls kRetraceUs later, and what the status port and the pacing ask of
// the grid (is it retrace, when did the bit last change, when does it next change)
// must agree to the microsecond on either side of both edges.
#include "platform/refresh.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using T = pc::RefreshTiming;

TEST(RefreshTiming, EveryEdgeIsExactToTheMicrosecond) {
  struct Case {
    const char* where;
    uint64_t t_us;
    bool in_retrace;
    uint64_t last_edge_us;
    uint64_t next_edge_us;
  };
  // Refresh 1 starts at 14286 (1/70 s is 14285.7 us), refresh 2 at 28572; refresh 69
  // at 985715, 70 at exactly one second and 71 at 1014286.
  const Case cases[] = {
      {"switch-on: the first retrace", 0, true, 0, 64},
      {"one us into the first retrace", 1, true, 0, 64},
      {"the last us of the first retrace", 63, true, 0, 64},
      {"the first falling edge", 64, false, 64, 14286},
      {"one us after the first falling edge", 65, false, 64, 14286},
      {"one us before refresh 1", 14285, false, 64, 14286},
      {"refresh 1's rising edge", 14286, true, 14286, 14350},
      {"one us after refresh 1's rising edge", 14287, true, 14286, 14350},
      {"one us before refresh 1's falling edge", 14349, true, 14286, 14350},
      {"refresh 1's falling edge", 14350, false, 14350, 28572},
      {"one us after refresh 1's falling edge", 14351, false, 14350, 28572},
      {"one us before refresh 2", 28571, false, 14350, 28572},
      {"refresh 2's rising edge", 28572, true, 28572, 28636},
      {"one us before one second", 999'999, false, 985'779, 1'000'000},
      {"one second: refresh 70's rising edge", 1'000'000, true, 1'000'000, 1'000'064},
      {"one us before refresh 70's falling edge", 1'000'063, true, 1'000'000, 1'000'064},
      {"refresh 70's falling edge", 1'000'064, false, 1'000'064, 1'014'286},
      {"one us after refresh 70's falling edge", 1'000'065, false, 1'000'064, 1'014'286},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.where << " (" << c.t_us << " us)");
    EXPECT_EQ(T::in_retrace(c.t_us), c.in_retrace);
    EXPECT_EQ(T::last_edge_us(c.t_us), c.last_edge_us);
    EXPECT_EQ(T::next_edge_us(c.t_us), c.next_edge_us);
  }
}

// However the microseconds of a second fall: the bit holds from the last edge up to
// the next one, and is the other way on the far side of each.
TEST(RefreshTiming, TheBitHoldsBetweenTheEdgesAndChangesAtEach) {
  for (uint64_t t = 0; t <= 1'000'000; ++t) {
    const uint64_t last = T::last_edge_us(t);
    const uint64_t next = T::next_edge_us(t);
    const bool bit = T::in_retrace(t);
    ASSERT_LE(last, t);
    ASSERT_GT(next, t);
    ASSERT_EQ(T::in_retrace(last), bit) << t;
    ASSERT_EQ(T::in_retrace(next - 1), bit) << t;
    ASSERT_NE(T::in_retrace(next), bit) << t;
    if (last > 0) {
      ASSERT_NE(T::in_retrace(last - 1), bit) << t;
    }
  }
}

}  // namespace
