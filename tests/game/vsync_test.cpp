// vsync() on the VGA's input status register: it returns at the start of a retrace
// without spinning, on whatever host the machine is put.
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/refresh.h"
#include "platform/services.h"
#include "src/GFX.h"
#include "tests/support/scripted_host.h"

namespace {

TEST(Vsync, ReturnsAtTheStartOfARetraceNeverInsideOneAlreadyBegun) {
  using T = pc::RefreshTiming;
  const uint64_t start_times_us[] = {0, 10, T::kRetraceUs, 5000, 14285, 14286, 14300, 99'999};
  for (uint64_t start_us : start_times_us) {
    test::ScriptedHost host;
    test::power_on_13h(host);
    host.clock_us = start_us;
    uint64_t retrace_begun_at_call =
        T::in_retrace(start_us) ? T::start_us(T::at_us(start_us)) : UINT64_MAX;
    vsync();
    uint64_t now = host.clock_us;
    EXPECT_TRUE(T::in_retrace(now)) << "called at " << start_us;
    EXPECT_EQ(now, T::start_us(T::at_us(now))) << "called at " << start_us;
    EXPECT_NE(now, retrace_begun_at_call) << "called at " << start_us;
    EXPECT_GT(now, start_us);
    EXPECT_LE(now - start_us, 2 * 14286u);
  }
}

// vsync() returns with the bit just risen; the game's next look at the port, the
// next vsync()'s first read, waits for it to fall, and must see it fallen.
TEST(Vsync, TheBitReadAfterVsyncIsTheBitOfTheTimeTheReadReturnsAt) {
  using T = pc::RefreshTiming;
  for (uint64_t start_us : {uint64_t{0}, uint64_t{7000}, uint64_t{14286}, uint64_t{14350}}) {
    test::ScriptedHost host;
    test::power_on_13h(host);
    host.clock_us = start_us;
    for (int round = 0; round < 3; ++round) {
      vsync();
      for (int read = 0; read < 3; ++read) {
        const bool bit = (pc::inportb(pc::kInputStatusPort) & pc::kRetraceBit) != 0;
        EXPECT_EQ(bit, T::in_retrace(host.clock_us))
            << "from " << start_us << " us, round " << round << ", read " << read << " at "
            << host.clock_us << " us";
      }
    }
  }
}

TEST(Vsync, PollingDoesNotSpin) {
  test::ScriptedHost host;
  test::power_on_13h(host);
  host.clock_us = 7000;
  vsync();
  vsync();
  // Each vsync needs at most two idles: to the end of a retrace, to the next start.
  EXPECT_LE(host.calls(test::Call::kIdle).size(), 4u);
}

// A machine nobody put anywhere still has a clock that a poll moves on: waiting for
// the retrace there ends like anywhere else.
TEST(Vsync, ReturnsWithNoHostInstalled) {
  pc::end_of_run();
  pc::reset_machine();
  pc::bios_set_video_mode(0x13);
  uint64_t before_us = pc::now_us();
  vsync();
  vsync();
  uint64_t now = pc::now_us();
  EXPECT_GT(now, before_us);
  EXPECT_TRUE(pc::RefreshTiming::in_retrace(now));
  EXPECT_EQ(now, pc::RefreshTiming::start_us(pc::RefreshTiming::at_us(now)));
}

}  // namespace
