// The page's Save GIF: the run played again from its recording makes the GIF the
// headless host would have made of it, cut to the last 30 seconds, and going on from
// the newest keyframe the run kept makes the same GIF as playing it all again.
#include "hosts/web/gif_replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "hosts/captures/gif_encoder.h"
#include "hosts/core/demo/demo_format.h"
#include "hosts/core/run/dump.h"
#include "hosts/core/run/keyframes.h"
#include "hosts/core/run/run.h"
#include "hosts/core/run/session.h"
#include "hosts/headless/headless_host.h"
#include "platform/machine.h"

namespace host {
namespace {

constexpr uint8_t kEsc = 27;
constexpr int64_t kTimeS = 777;

// A game that steers about, fires now and then and ends with Esc after `frames`.
std::string busy_demo(size_t frames) {
  DemoTape tape(kTimeS);
  for (size_t i = 0; i < frames; ++i) {
    pc::FrameReadings frame;
    frame.dx = static_cast<int16_t>((i / 50) % 2 == 0 ? 30 : -30);
    frame.dy = static_cast<int16_t>((i / 80) % 2 == 0 ? 12 : -12);
    frame.buttons = (i % 40) < 3 ? 1 : 0;
    if (i == frames / 3) frame.key = 'd';
    if (i + 1 == frames) frame.key = kEsc;
    tape.write(frame);
  }
  return tape.text();
}

void expect_demo(DemoStream& stream) {
  std::string error;
  EXPECT_TRUE(stream.check(&error)) << error;
}

using Dump = std::array<uint8_t, kDumpBytes>;

Dump dump_of_machine() {
  Dump dump{};
  fill_dump(pc::machine(), dump);
  return dump;
}

struct Headless {
  std::string gif;
  Dump dump{};
};

// The demo played by the headless host with a GIF of the whole run, as --gif makes it.
Headless headless_run(const std::string& demo_text) {
  DemoStream demo(demo_text, "test.demo");
  expect_demo(demo);
  pc::reset_machine();
  pc::machine().switch_on_time_s = demo.time_s();
  Session session(std::nullopt, &demo, nullptr);
  GifEncoder gif;
  session.add_sink(&gif);
  HeadlessHost headless(session);
  FILE* console = pc::run().text_out;
  pc::run().text_out = nullptr;
  EXPECT_EQ(run_game(headless, session), std::nullopt);
  pc::run().text_out = console;
  gif.finish();
  return Headless{gif.bytes(), dump_of_machine()};
}

// A player at the page: the mouse moving in counts the driver scales (so remainders
// carry from frame to frame), keys typed in bursts faster than the game reads them
// (so some wait in the buffer over a frame boundary), the button held for long
// stretches (across keyframes), D pressed now and then, Esc after `frames`. The run
// records and keeps keyframes as the page's does.
class PlayerHost final : public pc::Host {
 public:
  PlayerHost(Session& session, uint64_t frames) : session_(session), frames_(frames) {}

  std::optional<pc::EndReason> key_test(pc::Machine& machine) override {
    FrameDecision decision = session_.begin_frame(machine, std::nullopt);
    const uint64_t frame = pc::run().frames_begun;
    if (frame % 997 == 0) {
      for (uint8_t key : {'a', 'd', 'b', 'c'}) machine.keyboard.push(pc::KeyStroke{key, 0});
    }
    if (frame == frames_) machine.keyboard.push(pc::KeyStroke{kEsc, 0});
    return decision.end;
  }
  void mouse_query(pc::Machine& machine) override {
    const uint64_t frame = pc::run().frames_begun;
    machine.mouse.set_sensitivity_percent(70);
    machine.mouse.add_motion(static_cast<int32_t>(frame % 9) - 4, (frame / 300) % 2 ? 3 : -3);
    machine.mouse.set_buttons((frame / 700) % 2 ? pc::kLeftButton : 0);
  }
  uint64_t now_us() override { return clock_us_; }
  void delay_ms(pc::Machine&, uint32_t ms) override {
    // A browser's clock: never quite the delay asked for.
    clock_us_ += static_cast<uint64_t>(ms) * 1000 + 137;
  }
  void idle_until_us(pc::Machine&, uint64_t until_us) override {
    clock_us_ = std::max(clock_us_, until_us) + 11;
  }

 private:
  Session& session_;
  const uint64_t frames_;
  uint64_t clock_us_ = 0;
};

// A live run of `frames` frames: its recording, with its keyframes in `keyframes`.
std::string played_run(uint64_t frames, Keyframes& keyframes) {
  pc::reset_machine();
  pc::machine().switch_on_time_s = kTimeS;
  DemoTape tape(kTimeS);
  Session session(std::nullopt, nullptr, &tape);
  session.keep_keyframes(&keyframes);
  PlayerHost player(session, frames);
  FILE* console = pc::run().text_out;
  pc::run().text_out = nullptr;
  EXPECT_EQ(run_game(player, session), std::nullopt);
  pc::run().text_out = console;
  return tape.text();
}

// The pause: counted, and with the clock it is judged by moved on a millisecond at
// every look, so that the replay pauses every few frames.
std::vector<double> g_pauses;  // how far the replay had come at each
double g_clock_ms = 0;
void note_pause(double done) { g_pauses.push_back(done); }
double ticking_clock_ms() { return g_clock_ms += 1; }
// The GIF as the page keeps it, and how much of it came at most at once.
std::string g_taken;
size_t g_most_taken = 0;
void take(const char* bytes, size_t size) {
  g_taken.append(bytes, size);
  g_most_taken = std::max(g_most_taken, size);
}

std::string replay(const std::string& demo_text, const Keyframes* keyframes = nullptr,
                   uint64_t* went_on_from = nullptr) {
  g_pauses.clear();
  g_taken.clear();
  g_most_taken = 0;
  DemoStream demo(demo_text, "test.demo");
  expect_demo(demo);
  const uint64_t from =
      replay_to_gif(demo, keyframes, ReplayPacing{note_pause, ticking_clock_ms, take});
  if (went_on_from != nullptr) *went_on_from = from;
  return g_taken;
}

struct Block {
  size_t at;     // the offset of its introducer
  int delay_cs;  // of a graphic control extension; -1 for any other block
};

// The blocks after the header and the global colour table, up to the trailer.
std::vector<Block> blocks(const std::string& gif) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(gif.at(i)); };
  auto sub_blocks = [&](size_t i) {
    while (byte(i) != 0) i += 1 + byte(i);
    return i + 1;
  };
  std::vector<Block> found;
  size_t i = 13 + 768;
  while (byte(i) != 0x3b) {
    if (byte(i) == 0x21) {
      found.push_back({i, byte(i + 1) == 0xf9 ? byte(i + 4) | byte(i + 5) << 8 : -1});
      i = sub_blocks(i + 2);
    } else {
      EXPECT_EQ(byte(i), 0x2c) << "at " << i;
      if (byte(i) != 0x2c) break;
      found.push_back({i, -1});
      i = sub_blocks(i + 10 + ((byte(i + 9) & 0x80) ? 768 : 0) + 1);
    }
  }
  EXPECT_EQ(i, gif.size() - 1) << "the trailer ends the file";
  return found;
}

int total_delay_cs(const std::string& gif) {
  int total = 0;
  for (const Block& block : blocks(gif)) total += block.delay_cs > 0 ? block.delay_cs : 0;
  return total;
}

TEST(GifReplay, AShortRunGivesTheHeadlessHostsGifOfTheWholeRunAndLeavesTheMachineAsItLeftIt) {
  const std::string demo = busy_demo(400);  // 4 s
  const Headless expected = headless_run(demo);
  const std::string gif = replay(demo);
  EXPECT_TRUE(gif == expected.gif) << gif.size() << " bytes against " << expected.gif.size();
  EXPECT_EQ(dump_of_machine(), expected.dump);
}

TEST(GifReplay, ALongRunGivesItsLast30SecondsPictureForPictureAsTheHeadlessHostsGifEndsThem) {
  const std::string demo = busy_demo(4500);  // 45 s
  const Headless expected = headless_run(demo);
  const std::string gif = replay(demo);
  EXPECT_EQ(total_delay_cs(gif), 3000);
  EXPECT_GT(total_delay_cs(expected.gif), 4400);
  // The first picture is written whole; every one after it draws over the one before,
  // as in the GIF of the whole run, so from the second on the two are the same bytes.
  std::vector<size_t> pictures;  // where each picture's graphic control extension is
  for (const Block& block : blocks(gif)) {
    if (block.delay_cs >= 0) pictures.push_back(block.at);
  }
  ASSERT_GT(pictures.size(), 1000u);  // 35 a second
  const std::string tail = gif.substr(pictures[1]);
  ASSERT_GT(expected.gif.size(), tail.size());
  EXPECT_TRUE(expected.gif.ends_with(tail)) << "the replay's pictures after its first";
  // Handed over as it is made, a few pictures at a time, not kept whole in memory.
  EXPECT_LT(g_most_taken, gif.size() / 20);
  EXPECT_EQ(dump_of_machine(), expected.dump);
}

struct Pictures {
  std::vector<size_t> at;  // where each picture's graphic control extension is
  std::vector<int> delays_cs;
};

Pictures pictures_of(const std::string& gif) {
  Pictures pictures;
  for (const Block& block : blocks(gif)) {
    if (block.delay_cs < 0) continue;
    pictures.at.push_back(block.at);
    pictures.delays_cs.push_back(block.delay_cs);
  }
  return pictures;
}

// Where the last 30 seconds begin falls anywhere among the pictures and the frames as
// the run's length changes: at each, the page's GIF is the headless GIF's pictures of
// those 30 seconds, none more and none less.
class GifReplayAtEveryBoundary : public testing::TestWithParam<size_t> {};

TEST_P(GifReplayAtEveryBoundary, TheGifIsTheHeadlessGifsLast30SecondsPictureForPicture) {
  const std::string demo = busy_demo(GetParam());
  const std::string whole = headless_run(demo).gif;
  const std::string gif = replay(demo);
  const Pictures native = pictures_of(whole);
  const Pictures page = pictures_of(gif);
  // The headless GIF's picture that begins 30 s before its end.
  int from_end_cs = 0;
  size_t first = native.delays_cs.size();
  while (first > 0 && from_end_cs < 3000) from_end_cs += native.delays_cs[--first];
  ASSERT_EQ(from_end_cs, 3000) << "no picture of the headless GIF begins 30 s before its end";
  const std::vector<int> last_30_s(native.delays_cs.begin() + static_cast<ptrdiff_t>(first),
                                   native.delays_cs.end());
  EXPECT_EQ(page.delays_cs, last_30_s);
  // Its first picture is written whole; from the second on, the same bytes.
  ASSERT_GT(page.at.size(), 1u);
  ASSERT_GT(native.at.size(), first + 1);
  EXPECT_TRUE(gif.substr(page.at[1]) == whole.substr(native.at[first + 1]));
}

INSTANTIATE_TEST_SUITE_P(FramesLong, GifReplayAtEveryBoundary, testing::Range<size_t>(4500, 4508));

TEST(GifReplay, ThePageGetsTurnsAllAlongAndTheCreditsAreNotShownAgain) {
  std::FILE* console = std::tmpfile();
  ASSERT_NE(console, nullptr);
  pc::run().text_out = console;
  const size_t frame_count = 600;
  replay(busy_demo(frame_count));
  EXPECT_EQ(pc::run().text_out, console) << "the page's console is its own again";
  EXPECT_EQ(std::ftell(console), 0) << "the replay wrote to the console";
  std::fclose(console);
  pc::run().text_out = stdout;

  // The ticking clock makes a turn due every few frames: never a long stretch without,
  // and each tells of the frames played so far.
  const double frames = static_cast<double>(frame_count);
  ASSERT_GE(g_pauses.size(), frame_count / 10);
  EXPECT_LE(g_pauses.front(), 10 / frames);
  for (size_t i = 1; i < g_pauses.size(); ++i) {
    EXPECT_GT(g_pauses[i], g_pauses[i - 1]) << "turn " << i;
    EXPECT_LE((g_pauses[i] - g_pauses[i - 1]) * frames, 10.001) << "turn " << i;
  }
  EXPECT_GE(g_pauses.back() * frames + 10, frames);
  EXPECT_LE(g_pauses.back(), 1.0);
}

TEST(GifReplay, GoingOnFromTheNewestKeyframeBeforeTheLast30SecondsMakesTheSameGif) {
  struct Case {
    uint64_t frames;        // of the live run, 10 ms each
    uint64_t went_on_from;  // the newest keyframe at least 30 s before its end
  };
  for (const Case& c : {Case{2500, 0}, Case{4700, 1000}}) {
    SCOPED_TRACE(c.frames);
    Keyframes keyframes;
    const std::string recording = played_run(c.frames, keyframes);
    uint64_t went_on_from = ~uint64_t{0};
    const std::string gif = replay(recording, &keyframes, &went_on_from);
    const Dump end = dump_of_machine();
    EXPECT_EQ(went_on_from, c.went_on_from);
    const std::string whole_replay = replay(recording);
    EXPECT_TRUE(gif == whole_replay) << gif.size() << " bytes against " << whole_replay.size();
    EXPECT_EQ(end, dump_of_machine());
    EXPECT_EQ(total_delay_cs(gif), std::min<int>(3000, total_delay_cs(whole_replay)));
  }
}

TEST(GifReplay, ARunKeepsItsNewestKeyframesAndANewRunForgetsTheOnesBefore) {
  Keyframes keyframes;
  played_run(7500, keyframes);
  ASSERT_EQ(keyframes.size(), kKeyframesKept);
  EXPECT_EQ(keyframes.newest_up_to(1999), nullptr) << "1000 is no longer kept";
  ASSERT_NE(keyframes.newest_up_to(2999), nullptr);
  EXPECT_EQ(keyframes.newest_up_to(2999)->frames_begun, 2000u);
  // A keyframe taken at exactly the frame asked for is the one to go on from.
  ASSERT_NE(keyframes.newest_up_to(3000), nullptr);
  EXPECT_EQ(keyframes.newest_up_to(3000)->frames_begun, 3000u);
  EXPECT_EQ(keyframes.newest_up_to(~uint64_t{0})->frames_begun, 7000u);

  played_run(3600, keyframes);
  EXPECT_EQ(keyframes.size(), 3u);
  EXPECT_EQ(keyframes.newest_up_to(~uint64_t{0})->frames_begun, 3000u);
  // A new run whose first keyframe falls where the last run's newest did keeps its own
  // alone.
  played_run(1500, keyframes);
  played_run(1500, keyframes);
  EXPECT_EQ(keyframes.size(), 1u);
}

}  // namespace
}  // namespace host
