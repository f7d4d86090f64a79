// A frame allocates nothing: from the key test of the second frame to the key test of
// the last, a busy game (the mouse moving every frame, clicks, the D key, other keys)
// asks the heap for nothing, neither on the test host nor on the real headless host
// with a demo playing and a recorder writing every frame. Global operator new and
// delete are replaced here by counting versions on top of malloc and free.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "hosts/core/demo/demo.h"
#include "hosts/core/demo/demo_recorder.h"
#include "hosts/core/run/run.h"
#include "hosts/core/run/session.h"
#include "hosts/headless/headless_host.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "tests/support/run_program.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_files.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_allocations{0};
std::atomic<uint64_t> g_frees{0};
std::atomic<size_t> g_first_size{0};  // of the first allocation counted, for the message

void note_allocation(size_t size) {
  if (!g_counting.load(std::memory_order_relaxed)) return;
  if (g_allocations.fetch_add(1, std::memory_order_relaxed) == 0) {
    g_first_size.store(size, std::memory_order_relaxed);
  }
}

void note_free(void* p) {
  if (p != nullptr && g_counting.load(std::memory_order_relaxed)) {
    g_frees.fetch_add(1, std::memory_order_relaxed);
  }
}

void* allocate(size_t size, size_t alignment) {
  note_allocation(size);
  if (size == 0) size = 1;
  while (true) {
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
      p = std::malloc(size);
    } else if (::posix_memalign(&p, alignment, size) != 0) {
      p = nullptr;
    }
    if (p != nullptr) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void* allocate_nothrow(size_t size, size_t alignment) noexcept {
  try {
    return allocate(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

void release(void* p) noexcept {
  note_free(p);
  std::free(p);
}

}  // namespace

void* operator new(size_t size) { return allocate(size, 0); }
void* operator new[](size_t size) { return allocate(size, 0); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return allocate_nothrow(size, 0);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return allocate_nothrow(size, 0);
}
void* operator new(size_t size, std::align_val_t alignment) {
  return allocate(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment) {
  return allocate(size, static_cast<size_t>(alignment));
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate_nothrow(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return allocate_nothrow(size, static_cast<size_t>(alignment));
}

void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }

namespace {

constexpr uint64_t kFrames = 2000;  // the window closes at the key test after this frame

// Counts the heap traffic between open() and close(): the frames in between.
class CountingWindow {
 public:
  void open() {
    g_allocations = 0;
    g_frees = 0;
    g_first_size = 0;
    opened_ = true;
    g_counting = true;
  }
  void close() {
    g_counting = false;
    closed_ = opened_;
  }
  ~CountingWindow() { g_counting = false; }

  bool covered_the_run() const { return closed_; }
  uint64_t allocations() const { return g_allocations; }
  uint64_t frees() const { return g_frees; }
  std::string what() const {
    return std::to_string(allocations()) + " allocations (the first of " +
           std::to_string(g_first_size.load()) + " bytes), " + std::to_string(frees()) + " frees";
  }

 private:
  bool opened_ = false;
  bool closed_ = false;
};

// Frame i of a busy session: the mouse moves every frame, sweeping both ways, the left
// button goes down for two frames in seven, jitter goes on and off, and other keys come.
pc::FrameReadings busy_frame(uint64_t i) {
  pc::FrameReadings frame;
  int sweep = (i / 60) % 2 == 0 ? 1 : -1;
  frame.dx = static_cast<int16_t>(sweep * static_cast<int>(5 + i % 9));
  frame.dy = static_cast<int16_t>(((i / 45) % 2 == 0 ? -1 : 1) * static_cast<int>(1 + i % 4));
  frame.buttons = i % 7 < 2 ? pc::kLeftButton : 0;
  if (i % 300 == 10) frame.key = 'd';
  if (i % 300 == 160) frame.key = 'D';
  if (i % 500 == 77) frame.key = 'x';
  return frame;
}

TEST(NoAllocation, TheCountingReplacementsSeeEveryKindOfNewAndDelete) {
  // Direct calls of the allocation functions, which the compiler may not leave out.
  static void* volatile kept;
  CountingWindow window;
  window.open();
  kept = ::operator new(24);
  ::operator delete(kept);
  kept = ::operator new[](8, std::nothrow);
  ::operator delete[](kept);
  kept = ::operator new (64, std::align_val_t{64});
  ::operator delete (kept, std::align_val_t{64});
  window.close();
  EXPECT_EQ(window.allocations(), 3u);
  EXPECT_EQ(window.frees(), 3u);
}

TEST(NoAllocation, ABusyGameAllocatesNothingFromFrameToFrame) {
  test::ScriptedHost host;
  for (uint64_t i = 0; i < kFrames; ++i) {
    pc::FrameReadings readings = busy_frame(i);
    test::ScriptFrame frame;
    if (readings.key != 0) frame.keys.push_back(pc::KeyStroke{readings.key, 0});
    if (i == 1200) frame.keys.push_back(pc::KeyStroke{0, pc::key::kScanF1});  // two reads
    frame.dx = readings.dx;
    frame.dy = readings.dy;
    frame.buttons = readings.buttons;
    host.script.push_back(frame);
  }
  host.frame_limit = kFrames;
  // The host's own log of calls must not grow inside the window: room for every frame.
  host.log.reserve(8 * (kFrames + 2));
  CountingWindow window;
  host.on_frame = [&window](pc::Machine&, uint64_t frame) {
    if (frame == 1) window.open();
    if (frame == kFrames) window.close();
  };

  EXPECT_EQ(test::run_game(host), pc::EndReason::kFrameLimit);
  pc::end_of_run();
  ASSERT_TRUE(window.covered_the_run());
  EXPECT_EQ(window.allocations(), 0u) << window.what();
  EXPECT_EQ(window.frees(), 0u) << window.what();
}

// The real headless host, counting from the key test of frame 1 to that of frame N.
class CountingHeadlessHost : public host::HeadlessHost {
 public:
  CountingHeadlessHost(host::Session& session, CountingWindow& window)
      : HeadlessHost(session), window_(window) {}

  std::optional<pc::EndReason> key_test(pc::Machine& machine) override {
    uint64_t frame = pc::run().frames_begun;
    if (frame == 1) window_.open();
    std::optional<pc::EndReason> end = HeadlessHost::key_test(machine);
    if (frame == kFrames) window_.close();
    return end;
  }

 private:
  CountingWindow& window_;
};

// The demo is read from its file as it plays, a frame at a time.
TEST(NoAllocation, TheHeadlessHostPlayingAndRecordingAllocatesNothingFromFrameToFrame) {
  host::Demo demo;
  demo.time_s = 1734856800;
  for (uint64_t i = 0; i < kFrames + 10; ++i) demo.frames.push_back(busy_frame(i));
  test::TempDir dir;
  std::string text = host::demo_header(demo.time_s);
  char line[host::kMaxDemoLineBytes];
  // A comment after each frame makes the file many times the reader's window, so that
  // the run reads it again and again.
  const std::string comment = "#" + std::string(99, 'c') + "\n";
  for (const pc::FrameReadings& frame : demo.frames) {
    text.append(line, host::format_demo_line(frame, line)).append(comment);
  }
  const std::string played_path = dir.file("played.demo");
  test::write_file(played_path, text);
  std::string error;
  std::unique_ptr<host::DemoStream> played = host::open_demo(played_path, &error);
  ASSERT_NE(played, nullptr) << error;
  const std::string path = dir.file("again.demo");
  host::DemoRecorder recorder;
  ASSERT_TRUE(recorder.open(path, demo.time_s, &error)) << error;
  host::Session session(std::nullopt, played.get(), &recorder);
  CountingWindow window;
  CountingHeadlessHost headless(session, window);

  pc::reset_machine();
  pc::machine().switch_on_time_s = demo.time_s;
  std::optional<pc::EndReason> end = host::run_game(headless, session);
  pc::end_of_run();
  EXPECT_EQ(end, pc::EndReason::kDemoOver);
  ASSERT_TRUE(window.covered_the_run());
  EXPECT_EQ(window.allocations(), 0u) << window.what();
  EXPECT_EQ(window.frees(), 0u) << window.what();

  // The recorder wrote every frame, the counted ones among them, as it was played.
  std::optional<host::Demo> recorded = host::parse_demo(test::read_file(path), path, &error);
  ASSERT_TRUE(recorded.has_value()) << error;
  EXPECT_EQ(recorded->time_s, demo.time_s);
  ASSERT_EQ(recorded->frames.size(), demo.frames.size());
  for (size_t i = 0; i < demo.frames.size(); ++i) {
    const pc::FrameReadings& want = demo.frames[i];
    const pc::FrameReadings& got = recorded->frames[i];
    ASSERT_TRUE(got.key == want.key && got.dx == want.dx && got.dy == want.dy &&
                got.buttons == want.buttons)
        << "frame " << i;
  }
}

}  // namespace
