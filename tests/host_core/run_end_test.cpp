// How a run's end becomes the process's exit status, and which ends leave the last
// picture for --dump and --screenshot.
#include <gtest/gtest.h>

#include <optional>

#include "hosts/core/run/run.h"

namespace host {
namespace {

using pc::EndReason;

TEST(RunEnd, OnlyABreakASignalOrAClosedWindowCutsARunShort) {
  struct Case {
    std::optional<EndReason> end;
    bool in_order;
  };
  const Case cases[] = {
      {std::nullopt, true},  // Esc: the game's own end
      {EndReason::kFrameLimit, true},
      {EndReason::kDemoOver, true},
      {EndReason::kBreak, false},
      {EndReason::kTerminated, false},
      {EndReason::kWindowClosed, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ended_in_order(c.end), c.in_order)
        << (c.end.has_value() ? static_cast<int>(*c.end) : -1);
  }
}

// A script that asked for a picture must be able to tell it got none: a break keeps
// its signal's status as a shell gives it; a closed window, else 0, exits 1.
TEST(RunEnd, ARunThatLostItsCaptureNeverExitsZero) {
  struct Case {
    std::optional<EndReason> end;
    int status;               // nothing asked for, or nothing lost
    int status_capture_lost;  // a dump or a screenshot asked for and not written
  };
  const Case cases[] = {
      {EndReason::kBreak, 130, 130},
      {EndReason::kTerminated, 143, 143},
      {EndReason::kWindowClosed, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(cut_short_by(*c.end));
    EXPECT_EQ(exit_status_for(c.end), c.status);
    EXPECT_EQ(exit_status_for(c.end, true), c.status_capture_lost);
  }
  for (std::optional<EndReason> end :
       {std::optional<EndReason>(), std::optional(EndReason::kFrameLimit),
        std::optional(EndReason::kDemoOver)}) {
    EXPECT_EQ(exit_status_for(end), 0);
  }
}

}  // namespace
}  // namespace host
