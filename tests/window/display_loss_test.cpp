// Xlib's handlers as x_handlers.cpp sets them, called as Xlib would call them: an error
// on the game's own connection about its window, or about the resource the server frees
// with it, ends the run as the display lost; so does the connection's loss. Any other
// error (another connection's, one about no resource at all) goes to the handler that
// was there before. Ending the run ends the process at once, with the status the run's
// end gave, and nothing of the process's own exit (no atexit, no static destructor)
// going back to a dead connection.
#include <X11/Xlib.h>
// Xlib's macros (unused here) that would take the place of GoogleTest's names.
#undef None
#undef Bool
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "hosts/window/display_loss.h"
#include "hosts/window/x11/x_errors.h"
#include "hosts/window/x11/x_handlers.h"

namespace host {
namespace {

constexpr int kStatus = 7;  // what the run's end returns here
constexpr Window kWindow = 0x400001;
constexpr XID kWindowPicture = 0x400005;
const char* const kLost = "the display went away \\(its X server closed the connection\\)";

int g_errors_before = 0;
int count_error(Display*, XErrorEvent*) {
  ++g_errors_before;
  return 0;
}

// Xlib's handlers as they are now, given back at once.
XErrorHandler error_handler() {
  XErrorHandler handler = XSetErrorHandler(nullptr);
  XSetErrorHandler(handler);
  return handler;
}
XIOErrorHandler io_error_handler() {
  XIOErrorHandler handler = XSetIOErrorHandler(nullptr);
  XSetIOErrorHandler(handler);
  return handler;
}

class DisplayLossTest : public testing::Test {
 protected:
  DisplayLossTest() {
    XSetErrorHandler(count_error);
    handlers_.emplace(&loss_);
    loss_.set_end_run([](pc::EndReason reason, const std::string& what_happened) {
      std::fprintf(stderr, "%s\n", what_happened.c_str());
      return reason == pc::EndReason::kDisplayLost ? kStatus : 1;
    });
    watch_window(own(), kWindow);
    window_gone_if_error_about(kWindowPicture);
    g_errors_before = 0;
  }
  ~DisplayLossTest() override {
    watch_window(nullptr, 0);
    handlers_.reset();
    XSetErrorHandler(nullptr);
  }
  // Connections Xlib's handlers are told of; never spoken to.
  Display* own() { return reinterpret_cast<Display*>(&own_); }
  Display* other() { return reinterpret_cast<Display*>(&other_); }

  // The process's own exit would end with another status.
  static void exit_would_say_so() {
    std::atexit([] { _exit(99); });
  }

  DisplayLoss loss_;
  std::optional<XHandlers> handlers_;
  int own_ = 0;
  int other_ = 0;
};

XErrorEvent error(int code, XID resource) {
  XErrorEvent event{};
  event.type = 0;
  event.error_code = static_cast<unsigned char>(code);
  event.resourceid = resource;
  return event;
}

TEST_F(DisplayLossTest, AnErrorAboutTheWindowOnTheGamesConnectionEndsTheRun) {
  struct Case {
    const char* name;
    int code;
    XID resource;
  };
  const Case cases[] = {
      {"the window gone", BadWindow, kWindow},
      {"the window gone, as a drawable", BadDrawable, kWindow},
      {"its picture gone with it", 143, kWindowPicture},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XErrorEvent event = error(c.code, c.resource);
    EXPECT_EXIT(
        {
          exit_would_say_so();
          error_handler()(own(), &event);
        },
        testing::ExitedWithCode(kStatus), kLost);
  }
}

TEST_F(DisplayLossTest, AnyOtherErrorGoesToTheHandlerBefore) {
  struct Case {
    const char* name;
    bool own_connection;
    int code;
    XID resource;
  };
  const Case cases[] = {
      {"another connection's, about the same window", false, BadWindow, kWindow},
      {"another connection's, about the same picture", false, 143, kWindowPicture},
      {"about no resource at all", true, BadAlloc, 0},
      {"about another window", true, BadWindow, kWindow + 1},
      {"a drawable of another's", true, BadDrawable, 0x600001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XErrorEvent event = error(c.code, c.resource);
    // Apart: a handler that ended the run would end this program too.
    EXPECT_EXIT(
        {
          error_handler()(c.own_connection ? own() : other(), &event);
          std::fprintf(stderr, "went on\n");
          std::_Exit(g_errors_before == 1 ? 0 : 3);
        },
        testing::ExitedWithCode(0), "^went on\n$");
  }
}

TEST_F(DisplayLossTest, WithNoResourceWatchedAnErrorAboutResourceZeroIsNotTheWindow) {
  window_gone_if_error_about(0);
  XErrorEvent event = error(BadValue, 0);
  EXPECT_EXIT(
      {
        error_handler()(own(), &event);
        std::fprintf(stderr, "went on\n");
        std::_Exit(g_errors_before == 1 ? 0 : 3);
      },
      testing::ExitedWithCode(0), "^went on\n$");
}

TEST_F(DisplayLossTest, TheConnectionLostEndsTheRunAndTheProcessAtOnce) {
  EXPECT_EXIT(
      {
        exit_would_say_so();
        io_error_handler()(own());
      },
      testing::ExitedWithCode(kStatus), kLost);
}

TEST_F(DisplayLossTest, TheHandlersBeforeComeBackWhenTheWindowHostGoes) {
  handlers_.reset();
  EXPECT_EQ(error_handler(), count_error);
}

}  // namespace
}  // namespace host
