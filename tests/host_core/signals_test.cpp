// Every signal that would end the process and can be caught asks for an orderly end
// instead, and the end says which it was.
#include "hosts/core/run/signals.h"

#include <gtest/gtest.h>

#include <csignal>

#include "hosts/core/run/run.h"

namespace host {
namespace {

using pc::EndReason;

TEST(Signals, EachEndingSignalAsksForAnEndAndGivesItsOwnStatus) {
  struct Case {
    int signal_number;
    EndReason end;
    int exit_status;
    const char* message;
  };
  const Case cases[] = {
      {SIGHUP, EndReason::kSignal, 129, "ended by SIGHUP (the terminal hung up)"},
      {SIGINT, EndReason::kBreak, 130, "ended by SIGINT (a break)"},
      {SIGQUIT, EndReason::kSignal, 131, "ended by SIGQUIT"},
      {SIGUSR1, EndReason::kSignal, 138, "ended by SIGUSR1"},
      {SIGUSR2, EndReason::kSignal, 140, "ended by SIGUSR2"},
      {SIGPIPE, EndReason::kSignal, 141,
       "ended by SIGPIPE (the program reading the output has gone)"},
      {SIGALRM, EndReason::kSignal, 142, "ended by SIGALRM"},
      {SIGTERM, EndReason::kTerminated, 143, "ended by SIGTERM"},
  };
  install_signal_handlers();
  EXPECT_FALSE(take_signal().has_value());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ASSERT_EQ(std::raise(c.signal_number), 0);  // would end this test, were it not caught
    std::optional<EndReason> end = take_signal();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(*end, c.end);
    EXPECT_FALSE(take_signal().has_value()) << "taken once";
    EXPECT_EQ(ending_signal(), c.signal_number);
    EXPECT_EQ(exit_status_for(end), c.exit_status);
    EXPECT_FALSE(ended_in_order(end));
    EXPECT_EQ(signal_end_message(c.signal_number), c.message);
    // A write blocked on a slow pipe goes on after the signal instead of failing.
    struct sigaction action {};
    ASSERT_EQ(sigaction(c.signal_number, nullptr, &action), 0);
    EXPECT_NE(action.sa_flags & SA_RESTART, 0);
  }
  // A file-size limit is a failed write, never a kill.
  struct sigaction file_size {};
  ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &file_size), 0);
  EXPECT_EQ(file_size.sa_handler, SIG_IGN);
}

}  // namespace
}  // namespace host
