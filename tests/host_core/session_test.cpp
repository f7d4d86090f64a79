// The session at the frame boundary of a host with a desktop behind it: while a demo
// plays, whatever the player does at the desk reaches no frame, so a run that plays a
// demo and records it records that demo, frame for frame.
#include "hosts/core/run/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/core/run/run.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"

namespace host {
namespace {

// Keeps the frames a run records.
class FrameList final : public DemoSink {
 public:
  void write(const pc::FrameReadings& frame) override { frames.push_back(frame); }
  void close() override { closed = true; }
  std::vector<pc::FrameReadings> frames;
  bool closed = false;
};

// A host as the window is one: a hand on the mouse the whole run, its motion and its
// button there at every look the machine takes and during every wait, and a key typed
// at every key test. Like every host, it feeds them only to a frame the session calls
// live.
class DeskHost final : public pc::Host {
 public:
  static constexpr int16_t kMotionX = 3;
  static constexpr int16_t kMotionY = -2;
  static constexpr uint8_t kTyped = 'x';

  explicit DeskHost(Session& session) : session_(session), live_(!session.playing()) {}

  std::optional<pc::EndReason> key_test(pc::Machine& machine) override {
    FrameDecision decision = session_.begin_frame(machine, std::nullopt);
    live_ = decision.live_input;
    if (decision.end.has_value()) return decision.end;
    if (live_) machine.keyboard.push(pc::KeyStroke{kTyped, 0});
    hand_moves(machine);
    return std::nullopt;
  }
  void mouse_query(pc::Machine& machine) override {
    hand_moves(machine);
    if (live_) machine.mouse.set_buttons(pc::kLeftButton);
  }
  uint64_t now_us() override { return clock_us_; }
  void delay_ms(pc::Machine& machine, uint32_t ms) override {
    clock_us_ += static_cast<uint64_t>(ms) * 1000;
    hand_moves(machine);
  }
  void idle_until_us(pc::Machine& machine, uint64_t until_us) override {
    clock_us_ = std::max(clock_us_, until_us);
    hand_moves(machine);
  }

 private:
  void hand_moves(pc::Machine& machine) {
    if (live_) machine.mouse.add_motion(kMotionX, kMotionY);
  }

  Session& session_;
  uint64_t clock_us_ = 0;
  bool live_;
};

// Frames unlike the desk's input: motion both ways, the button now and then, keys that
// the game takes (no Esc: the demo plays to its end).
Demo played_demo(size_t frames) {
  Demo demo;
  demo.time_s = 1734856800;
  for (size_t i = 0; i < frames; ++i) {
    pc::FrameReadings frame;
    frame.dx = static_cast<int16_t>(static_cast<int>(i % 11) - 5);
    frame.dy = static_cast<int16_t>(static_cast<int>(i % 7) - 3);
    frame.buttons = i % 13 < 4 ? pc::kLeftButton : 0;
    if (i % 50 == 20) frame.key = 'd';
    demo.frames.push_back(frame);
  }
  return demo;
}

// The demo's file as a recorder writes it.
std::string demo_text(const Demo& demo) {
  std::string text = demo_header(demo.time_s);
  char line[kMaxDemoLineBytes];
  for (const pc::FrameReadings& frame : demo.frames)
    text.append(line, format_demo_line(frame, line));
  return text;
}

std::vector<pc::FrameReadings> run_recording(std::optional<uint64_t> frame_limit,
                                             const Demo* playback,
                                             std::optional<pc::EndReason>* end) {
  FrameList recording;
  const std::string text = playback != nullptr ? demo_text(*playback) : std::string();
  std::optional<DemoStream> stream;
  if (playback != nullptr) {
    stream.emplace(text, "played.demo");
    std::string error;
    EXPECT_TRUE(stream->check(&error)) << error;
  }
  Session session(frame_limit, stream.has_value() ? &*stream : nullptr, &recording);
  DeskHost desk(session);
  pc::reset_machine();
  *end = run_game(desk, session);
  EXPECT_TRUE(recording.closed);
  return recording.frames;
}

bool same(const pc::FrameReadings& a, const pc::FrameReadings& b) {
  return a.key == b.key && a.dx == b.dx && a.dy == b.dy && a.buttons == b.buttons;
}

TEST(Session, APlayedDemoIsRecordedAsPlayedWhileTheMouseMovesAtTheDesk) {
  constexpr size_t kFrames = 300;
  const Demo demo = played_demo(kFrames);
  std::optional<pc::EndReason> end;
  const std::vector<pc::FrameReadings> recorded = run_recording(std::nullopt, &demo, &end);
  EXPECT_EQ(end, pc::EndReason::kDemoOver);
  ASSERT_EQ(recorded.size(), demo.frames.size());
  for (size_t i = 0; i < kFrames; ++i) {
    const pc::FrameReadings& want = demo.frames[i];
    const pc::FrameReadings& got = recorded[i];
    ASSERT_TRUE(same(got, want)) << "frame " << i << ": recorded " << int{got.key} << " " << got.dx
                                 << " " << got.dy << " " << got.buttons << ", played "
                                 << int{want.key} << " " << want.dx << " " << want.dy << " "
                                 << want.buttons;
  }
}

// The control: with no demo the same desk is the input, and the recording shows it in
// every frame; so the desk above was there to be seen.
TEST(Session, WithNoDemoTheDeskIsWhatTheFramesRead) {
  constexpr uint64_t kFrames = 50;
  std::optional<pc::EndReason> end;
  const std::vector<pc::FrameReadings> recorded = run_recording(kFrames, nullptr, &end);
  EXPECT_EQ(end, pc::EndReason::kFrameLimit);
  ASSERT_EQ(recorded.size(), kFrames);
  for (size_t i = 0; i < kFrames; ++i) {
    EXPECT_EQ(recorded[i].key, DeskHost::kTyped) << "frame " << i;
    EXPECT_NE(recorded[i].dx, 0) << "frame " << i;
    EXPECT_EQ(recorded[i].buttons, pc::kLeftButton) << "frame " << i;
  }
}

}  // namespace
}  // namespace host
