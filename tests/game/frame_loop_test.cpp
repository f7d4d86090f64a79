// The game's spine: start-up, the order of each frame, and the way out.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/font8x8.h"
#include "platform/machine.h"
#include "tests/support/scripted_host.h"

namespace {

using test::Call;

// Captures what the game prints on the text console.
class Terminal {
 public:
  Terminal() : file_(std::tmpfile()) { pc::run().text_out = file_; }
  ~Terminal() {
    pc::run().text_out = stdout;
    std::fclose(file_);
  }
  std::string text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string all;
    char buffer[256];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file_)) > 0) all.append(buffer, got);
    return all;
  }

 private:
  FILE* file_;
};

TEST(FrameLoop, EachFramePollsKeysThenMouseThenWaitsTenMilliseconds) {
  test::ScriptedHost host;
  host.frame_limit = 3;
  EXPECT_EQ(test::run_game(host), pc::EndReason::kFrameLimit);
  std::vector<Call> expected = {Call::kModeChange};  // start-up: mode 13h, no input read
  for (int frame = 0; frame < 3; ++frame) {
    for (Call c : {Call::kKeyTest, Call::kMouseQuery, Call::kMouseQuery, Call::kDelay}) {
      expected.push_back(c);
    }
  }
  expected.push_back(Call::kKeyTest);  // frame 4's poll is where the run was ended
  std::vector<Call> got;
  for (const test::LoggedCall& logged : host.log) got.push_back(logged.call);
  EXPECT_EQ(got, expected);
  for (const test::LoggedCall& d : host.calls(Call::kDelay)) EXPECT_EQ(d.value, 10u);
  EXPECT_EQ(host.clock_us, 30'000u);
}

TEST(FrameLoop, EscFinishesItsFrameThenTextModeAndTheCredits) {
  test::ScriptedHost host;
  host.script = {{}, test::key_frame(27), {}};
  Terminal terminal;
  EXPECT_EQ(test::run_game(host), std::nullopt);  // the game's own end

  std::vector<Call> tail;
  for (size_t i = host.log.size() - 3; i < host.log.size(); ++i) tail.push_back(host.log[i].call);
  EXPECT_EQ(tail, (std::vector<Call>{Call::kMouseQuery, Call::kDelay, Call::kModeChange}));
  EXPECT_EQ(host.calls(Call::kKeyTest).size(), 2u);  // no frame after the Esc frame
  EXPECT_EQ(host.log.back().value, 3u);
  EXPECT_EQ(pc::machine().video_mode, 3);

  std::string credits = terminal.text();
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = credits.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(credits.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 3u) << credits;
  EXPECT_EQ(start, credits.size()) << "each credit line ends in a line feed";
  EXPECT_EQ(lines[0].rfind("Brombel", 0), 0u);
  EXPECT_EQ(lines[1][0], ' ');
  EXPECT_NE(lines[1].find("@example.org"), std::string::npos);
  EXPECT_EQ(lines[2][0], ' ');
  EXPECT_NE(lines[2].find("example.org"), std::string::npos);
}

TEST(FrameLoop, StartUpShowsTheBannerTheStarRampAndTheShip) {
  test::ScriptedHost host;
  std::array<uint8_t, pc::kVgaWindowBytes> first_frame{};
  pc::Palette palette{};
  host.on_frame = [&](pc::Machine& m, uint64_t frame) {
    if (frame == 0) {
      first_frame = m.vga_memory;
      palette = m.dac.palette();
    }
  };
  host.frame_limit = 0;
  EXPECT_EQ(test::run_game(host), pc::EndReason::kFrameLimit);

  // "     Use the Mouse, Razo!": the words in cells 5..24 of the top row.
  const std::string words = "Use the Mouse, Razo!";
  for (size_t i = 0; i < words.size(); ++i) {
    const pc::Glyph& glyph = pc::glyph_for(static_cast<uint8_t>(words[i]));
    int left = static_cast<int>(5 + i) * 8;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        bool set = (glyph[y] & (0x80 >> x)) != 0;
        ASSERT_EQ(first_frame[y * 320 + left + x], set ? pc::kTextColour : 0)
            << "'" << words[i] << "' at (" << left + x << ", " << y << ")";
      }
    }
  }
  // The ramp: black at 128, mid grey at 192, white at 255; entry 14 untouched.
  EXPECT_EQ(palette[128].red, 0);
  EXPECT_EQ(palette[192].green, 32);
  EXPECT_EQ(palette[255].blue, 63);
  EXPECT_EQ(palette[14].red, 63);
  // The ship's fin apex and wing tips.
  EXPECT_EQ(first_frame[79 * 320 + 160], 4);
  EXPECT_EQ(first_frame[108 * 320 + 124], 4);
  EXPECT_EQ(first_frame[108 * 320 + 195], 4);
}

TEST(FrameLoop, KeysThatArriveTogetherAreHandledOnePerFrameInOrder) {
  test::ScriptedHost host;
  test::ScriptFrame burst;
  burst.keys = {{'x', 0}, {'y', 0}, {27, 1}};
  host.script = {burst, {}, {}, {}, {}};
  EXPECT_EQ(test::run_game(host), std::nullopt);
  // x in frame 1, y in frame 2, Esc in frame 3, which is the last.
  EXPECT_EQ(host.calls(Call::kKeyTest).size(), 3u);
  EXPECT_EQ(host.calls(Call::kDelay).size(), 3u);
}

TEST(FrameLoop, EveryRunStartsFromTheSameStarField) {
  // After one frame every star has been drawn once; none that respawned yet shows, so
  // the picture depends on the start field alone, not on the clock's seed.
  std::vector<std::array<uint8_t, pc::kVgaWindowBytes>> pictures;
  for (int64_t time_s : {0, 12345, 99999999}) {
    test::ScriptedHost host;
    host.switch_on_time_s = time_s;
    host.frame_limit = 1;
    host.on_frame = [&](pc::Machine& m, uint64_t frame) {
      if (frame == 1) pictures.push_back(m.vga_memory);
    };
    EXPECT_EQ(test::run_game(host), pc::EndReason::kFrameLimit);
  }
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_EQ(pictures[0], pictures[1]);
  EXPECT_EQ(pictures[0], pictures[2]);
  int star_pixels = 0;
  for (int offset = 0; offset < pc::kVisibleBytes; ++offset)
    star_pixels += pictures[0][offset] >= 128;
  EXPECT_GT(star_pixels, 100);
}

}  // namespace
