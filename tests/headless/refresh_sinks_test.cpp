// Every picture the display shows goes to every sink the session was given (a GIF and
// whatever comes after it), each refresh once, in order, to each of them alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/core/run/refresh_sink.h"
#include "hosts/core/run/run.h"
#include "hosts/core/run/session.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"

namespace {

// What one sink saw: each refresh with a digest of its picture.
class LoggingSink : public host::RefreshSink {
 public:
  std::vector<std::pair<uint64_t, size_t>> seen;

  void present(uint64_t refresh, const pc::Machine& machine) override {
    pc::PictureView picture = pc::shown_picture(machine);
    const std::string_view pixels(reinterpret_cast<const char*>(picture.pixels.data()),
                                  picture.pixels.size());
    seen.emplace_back(refresh, std::hash<std::string_view>{}(pixels));
  }
};

TEST(RefreshSinks, EverySinkGetsEveryRefreshOfTheRun) {
  constexpr uint64_t kFrames = 40;
  host::Session session(kFrames, nullptr, nullptr);
  LoggingSink first;
  LoggingSink second;
  session.add_sink(&first);
  session.add_sink(&second);
  host::HeadlessHost headless(session);

  pc::reset_machine();
  EXPECT_EQ(host::run_game(headless, session), pc::EndReason::kFrameLimit);

  // 40 frames of at least 10 ms each: more than 28 refreshes at 70 a second.
  ASSERT_GT(first.seen.size(), 28u);
  for (size_t i = 0; i < first.seen.size(); ++i) {
    ASSERT_EQ(first.seen[i].first, i) << "a refresh skipped or shown twice";
  }
  EXPECT_NE(first.seen.front().second, first.seen.back().second) << "the picture never moved";
  EXPECT_EQ(second.seen, first.seen);
}

}  // namespace
