// The brombel program run headless, as scripts and other tools run it: its command
// line, its demo files and its dumps are read byte for byte elsewhere.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using test::ProgramResult;
using test::run_program;

constexpr size_t kDumpBytes = 64000 + 768;

ProgramResult brombel(const std::vector<std::string>& options, const std::string& cwd) {
  std::vector<std::string> args = {BROMBEL_BINARY};
  args.insert(args.end(), options.begin(), options.end());
  return run_program(args, cwd);
}

uint64_t fnv1a(const std::string& bytes) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return hash;
}

// A busy session: sweeps into every bound, a held click, quick clicks, jitter on and off.
std::string busy_demo(int64_t time_s) {
  std::string demo = "brombel-demo 1\ntime " + std::to_string(time_s) + "\n";
  auto frame = [&](int key, int dx, int dy, int buttons) {
    demo += std::to_string(key) + " " + std::to_string(dx) + " " + std::to_string(dy) + " " +
            std::to_string(buttons) + "\n";
  };
  for (int i = 0; i < 40; ++i) frame(0, 60, 0, i < 20 ? 1 : 0);  // right into the bound, held
  frame('d', 0, 0, 0);
  for (int i = 0; i < 40; ++i) frame(0, 0, 50, i % 2);  // down, clicking every other frame
  for (int i = 0; i < 60; ++i) frame(0, -60, -60, (i % 6) < 3 ? 1 : 0);
  frame('D', 0, 0, 0);
  for (int i = 0; i < 60; ++i) frame(0, 7, 3, 0);
  return demo;
}

int text_pixels_in(const std::string& dump, int first_row, int last_row, int first_column,
                   int last_column) {
  int count = 0;
  for (int y = first_row; y <= last_row; ++y) {
    for (int x = first_column; x <= last_column; ++x) count += dump[y * 320 + x] == 15;
  }
  return count;
}

TEST(HeadlessRun, DumpsTheFrameBufferAndPaletteTheSameEveryTime) {
  test::TempDir dir;
  std::vector<std::string> options = {"--headless", "--time", "0",      "--frames",
                                      "10",         "--dump", "out.bin"};
  ProgramResult first = brombel(options, dir.path());
  ASSERT_EQ(first.exit_status, 0) << first.err;
  std::string dump = test::read_file(dir.file("out.bin"));
  ASSERT_EQ(dump.size(), kDumpBytes);
  // The banner's words in the top character row, nothing of it below.
  EXPECT_GT(text_pixels_in(dump, 0, 7, 40, 199), 100);
  EXPECT_EQ(text_pixels_in(dump, 8, 15, 0, 319), 0);
  // The star ramp in the palette part: entry 255 white, 128 black.
  EXPECT_EQ(dump[64000 + 3 * 255], 63);
  EXPECT_EQ(dump[64000 + 3 * 128], 0);
  EXPECT_EQ(first.out, "") << "no credits: the run was cut short";

  ProgramResult second = brombel(options, dir.path());
  ASSERT_EQ(second.exit_status, 0);
  EXPECT_EQ(test::read_file(dir.file("out.bin")), dump);
}

TEST(HeadlessRun, AFixedDemoGivesAKnownPicture) {
  test::TempDir dir;
  test::write_file(dir.file("busy.demo"), busy_demo(1234));
  // The logo is part of the picture: the one in the source tree, not an installed one.
  std::filesystem::create_directory(dir.file("rawfiler"));
  std::filesystem::copy_file(std::string(BROMBEL_SOURCE_DIR) + "/rawfiler/brombel.raw",
                             dir.file("rawfiler/brombel.raw"));
  ProgramResult run =
      brombel({"--headless", "--play", "busy.demo", "--dump", "out.bin"}, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  std::string dump = test::read_file(dir.file("out.bin"));
  ASSERT_EQ(dump.size(), kDumpBytes);
  // Any change to what the game draws changes this.
  EXPECT_EQ(fnv1a(dump), 0x601cd18ebecc3bdfull) << std::hex << "0x" << fnv1a(dump);
}

TEST(HeadlessRun, ARecordingPlaysBackToTheSamePicture) {
  test::TempDir dir;
  test::write_file(dir.file("busy.demo"), busy_demo(77));
  ProgramResult played =
      brombel({"--headless", "--play", "busy.demo", "--record", "again.demo", "--dump", "a.bin"},
              dir.path());
  ASSERT_EQ(played.exit_status, 0) << played.err;
  // What the game read is what the demo said, line for line.
  EXPECT_EQ(test::read_file(dir.file("again.demo")), busy_demo(77));
  ProgramResult replayed =
      brombel({"--headless", "--play", "again.demo", "--dump", "b.bin"}, dir.path());
  ASSERT_EQ(replayed.exit_status, 0) << replayed.err;
  EXPECT_EQ(test::read_file(dir.file("a.bin")), test::read_file(dir.file("b.bin")));
}

// --replay-link prints a demo as the page's link; --play takes such a link, or the
// page's whole address, in place of the file, to the same picture as the file.
TEST(HeadlessRun, AReplayLinkPlaysAsTheDemoFileItWasMadeFrom) {
  test::TempDir dir;
  test::write_file(dir.file("busy.demo"), busy_demo(1234));
  ProgramResult link = brombel({"--replay-link", "busy.demo"}, dir.path());
  ASSERT_EQ(link.exit_status, 0) << link.err;
  ASSERT_TRUE(link.out.starts_with("#replay=")) << link.out;
  ASSERT_TRUE(link.out.ends_with("\n"));
  const std::string fragment = link.out.substr(0, link.out.size() - 1);
  EXPECT_EQ(fragment.find_first_not_of(
                "#=ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  ASSERT_EQ(
      brombel({"--headless", "--play", "busy.demo", "--dump", "file.bin"}, dir.path()).exit_status,
      0);
  for (const std::string& played :
       {fragment, "https://www.example.org/brombel/index.html?record=1" + fragment}) {
    ProgramResult run =
        brombel({"--headless", "--play", played, "--dump", "link.bin", "--record", "again.demo"},
                dir.path());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(test::read_file(dir.file("link.bin")), test::read_file(dir.file("file.bin")));
    EXPECT_EQ(test::read_file(dir.file("again.demo")), busy_demo(1234));
  }
}

// `command` run by the shell in `cwd`, with "$B" for the program: for standard input
// taken from a file or a pipe.
ProgramResult shell(const std::string& command, const std::string& cwd) {
  return run_program({"/bin/sh", "-c", "B=\"$0\"; " + command, BROMBEL_BINARY}, cwd);
}

// One argument holds no more than 128 KiB, and a long game's link is longer: --play
// takes a link from a file that holds it, and standard input (-) holds a demo or a
// link; each plays to the picture the demo file does.
TEST(HeadlessRun, ALinkPlaysFromAFileAndADemoOrALinkFromStandardInput) {
  test::TempDir dir;
  test::write_file(dir.file("busy.demo"), busy_demo(1234));
  ProgramResult link = brombel({"--replay-link", "busy.demo"}, dir.path());
  ASSERT_EQ(link.exit_status, 0) << link.err;
  test::write_file(dir.file("busy.link"), link.out);
  test::write_file(dir.file("address.txt"),
                   "https://www.example.org/brombel/?time=5" + link.out + "\r\n\n");
  ASSERT_EQ(
      brombel({"--headless", "--play", "busy.demo", "--dump", "file.bin"}, dir.path()).exit_status,
      0);
  const char* const ways[] = {
      "\"$B\" --headless --play busy.link --dump out.bin",
      "\"$B\" --headless --play address.txt --dump out.bin",
      "\"$B\" --headless --play - --dump out.bin < busy.demo",
      "cat busy.demo | \"$B\" --headless --play - --dump out.bin",
      "\"$B\" --headless --play - --dump out.bin < busy.link",
      "cat address.txt | \"$B\" --headless --play - --dump out.bin",
      "\"$B\" --replay-link busy.demo | \"$B\" --headless --play - --dump out.bin",
  };
  for (const char* way : ways) {
    std::filesystem::remove(dir.file("out.bin"));
    ProgramResult run = shell(way, dir.path());
    EXPECT_EQ(run.exit_status, 0) << way << "\n" << run.err;
    EXPECT_EQ(test::read_file(dir.file("out.bin")), test::read_file(dir.file("file.bin"))) << way;
  }
  // What is wrong is said of the file it is in.
  test::write_file(dir.file("bad.link"), "#replay=AAAA*\n");
  test::write_file(dir.file("bad-demo.link"),
                   "#replay=SyrKz01KzdFNSc3NVzDkKsnMTVUw4DJUMFIw5gIA\n");  // line 3: 3 numbers
  test::write_file(dir.file("bad.demo"), "brombel-demo 1\ntime 0\n1 2 3\n");
  const struct {
    const char* command;
    const char* says;
  } refused[] = {
      {"\"$B\" --headless --play bad.link",
       "brombel: bad.link: the replay link's data is not base64url: '*' at position 5\n"},
      {"\"$B\" --headless --play bad-demo.link",
       "brombel: bad-demo.link#replay:3: expected 4 numbers, found 3\n"},
      {"\"$B\" --headless --play - < bad.demo",
       "brombel: standard input:3: expected 4 numbers, found 3\n"},
      {"cat bad.link | \"$B\" --headless --play -",
       "brombel: standard input: the replay link's data is not base64url: '*' at position 5\n"},
  };
  for (const auto& c : refused) {
    ProgramResult run = shell(c.command, dir.path());
    EXPECT_EQ(run.exit_status, 2) << c.command;
    EXPECT_EQ(run.err, c.says) << c.command;
  }
}

// --replay-link reads its demo as --play does: from a pipe, a FIFO or standard input
// as from the file.
TEST(HeadlessRun, AReplayLinkIsMadeOfADemoFromAPipeAsFromItsFile) {
  test::TempDir dir;
  test::write_file(dir.file("busy.demo"), busy_demo(1234));
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  ProgramResult file = brombel({"--replay-link", "busy.demo"}, dir.path());
  ASSERT_EQ(file.exit_status, 0) << file.err;
  for (const char* way :
       {"\"$B\" --replay-link /dev/stdin < busy.demo",
        "cat busy.demo | \"$B\" --replay-link /dev/stdin", "cat busy.demo | \"$B\" --replay-link -",
        "cat busy.demo > fifo & \"$B\" --replay-link fifo"}) {
    ProgramResult run = shell(way, dir.path());
    EXPECT_EQ(run.exit_status, 0) << way << "\n" << run.err;
    EXPECT_EQ(run.out, file.out) << way;
    EXPECT_EQ(run.err, "") << way;
  }
}

// --replay-link prints a link and runs nothing: an option for a run would be taken
// and do nothing, so it is refused by name, and nothing is written.
TEST(HeadlessRun, AReplayLinkTakesNoOptionForARun) {
  test::TempDir dir;
  test::write_file(dir.file("busy.demo"), busy_demo(1234));
  const std::vector<std::vector<std::string>> others = {
      {"--frames", "5"}, {"--headless"},  {"--time", "5"},         {"--record", "r.demo"},
      {"--scale", "2"},  {"--gif=r.gif"}, {"--play", "busy.demo"}, {"--windowed"},
  };
  for (const std::vector<std::string>& other : others) {
    for (bool before : {false, true}) {
      std::vector<std::string> options = {"--replay-link", "busy.demo"};
      options.insert(before ? options.begin() : options.end(), other.begin(), other.end());
      ProgramResult run = brombel(options, dir.path());
      const std::string name = other[0].substr(0, other[0].find('='));
      EXPECT_EQ(run.exit_status, 2) << name;
      EXPECT_EQ(run.out, "") << name;
      EXPECT_EQ(run.err.rfind("brombel: " + name + " does nothing with --replay-link", 0), 0u)
          << run.err;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("r.demo")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("r.gif")));
}

// A busy game of some minutes: random motion, which deflates little.
std::string random_demo(int frames) {
  std::string demo = "brombel-demo 1\ntime 5\n";
  uint32_t state = 12345;
  auto next = [&state](uint32_t range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % range);
  };
  for (int i = 0; i < frames; ++i) {
    demo += "0 " + std::to_string(next(201) - 100) + " " + std::to_string(next(201) - 100) + " " +
            std::to_string(next(2)) + "\n";
  }
  return demo;
}

// A link longer than one argument may be is printed all the same, with a line on how
// to play it, and plays from a file.
TEST(HeadlessRun, ALinkTooLongForOneArgumentIsPrintedWithHowToPlayIt) {
  test::TempDir dir;
  test::write_file(dir.file("long.demo"), random_demo(60000));
  ProgramResult link = brombel({"--replay-link", "long.demo"}, dir.path());
  ASSERT_EQ(link.exit_status, 0) << link.err;
  ASSERT_GT(link.out.size(), 131072u);
  EXPECT_EQ(link.err, "brombel: the link is " + std::to_string(link.out.size() - 1) +
                          " bytes, longer than one argument may be (131071): saved in a file, it "
                          "plays with 'brombel --play FILE', or piped, with 'brombel --play -'\n");
  test::write_file(dir.file("long.link"), link.out);
  ASSERT_EQ(
      brombel({"--headless", "--play", "long.demo", "--dump", "file.bin"}, dir.path()).exit_status,
      0);
  ProgramResult run =
      brombel({"--headless", "--play", "long.link", "--dump", "link.bin"}, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(test::read_file(dir.file("link.bin")), test::read_file(dir.file("file.bin")));
  // A short one says nothing more.
  test::write_file(dir.file("busy.demo"), busy_demo(1234));
  EXPECT_EQ(brombel({"--replay-link", "busy.demo"}, dir.path()).err, "");
}

TEST(HeadlessRun, TheClockSeedsTheGameSoADifferentTimeGivesADifferentPicture) {
  test::TempDir dir;
  test::write_file(dir.file("busy.demo"), busy_demo(5));
  ASSERT_EQ(
      brombel({"--headless", "--play", "busy.demo", "--dump", "a.bin"}, dir.path()).exit_status, 0);
  ASSERT_EQ(
      brombel({"--headless", "--play", "busy.demo", "--time", "6", "--dump", "b.bin"}, dir.path())
          .exit_status,
      0);
  EXPECT_NE(test::read_file(dir.file("a.bin")), test::read_file(dir.file("b.bin")));
}

TEST(HeadlessRun, FramesEndsTheRunAfterExactlyThatManyFrames) {
  test::TempDir dir;
  test::write_file(dir.file("busy.demo"), busy_demo(5));
  ASSERT_EQ(brombel({"--headless", "--play", "busy.demo", "--frames", "37", "--record", "r.demo"},
                    dir.path())
                .exit_status,
            0);
  std::string recorded = test::read_file(dir.file("r.demo"));
  size_t lines = 0;
  for (char c : recorded) lines += c == '\n';
  EXPECT_EQ(lines, 2u + 37u);
}

TEST(HeadlessRun, ScreenshotIsAPng) {
  test::TempDir dir;
  ProgramResult run =
      brombel({"--headless", "--frames", "3", "--screenshot", "shot.png"}, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  std::string png = test::read_file(dir.file("shot.png"));
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

// Refused before anything runs: exit status 2, a message, and no game (no credits).
TEST(HeadlessRun, BadInputIsRefusedBeforeAnythingRuns) {
  test::TempDir dir;
  test::write_file(dir.file("bad.demo"), "brombel-demo 1\ntime 0\n0 0 0 0\n1 2 3\n");
  struct Case {
    std::vector<std::string> options;
    std::string message;  // a part of what stderr must say
  };
  const std::vector<Case> cases = {
      {{"--headless"}, "--play or --frames"},
      {{"--frobnicate"}, "--frobnicate"},
      {{"--frames"}, "--frames"},
      {{"--frames", "ten"}, "ten"},
      {{"--headless", "--play", "missing.demo"}, "missing.demo"},
      {{"--headless", "--play", "bad.demo"}, "bad.demo:4:"},
      {{"--headless", "--frames", "1", "--dump", "no/such/dir/out.bin"}, "no/such/dir/out.bin"},
      {{"--headless", "--frames", "1", "--record", "no/such/dir/r.demo"}, "no/such/dir/r.demo"},
      {{"--headless", "--frames", "1", "--screenshot", "."}, "'.'"},
      // A replay link that is none, in a line, named as the demo reader names a file.
      {{"--headless", "--play", "#replay=AAAA*"}, "not base64url: '*' at position 5"},
      {{"--headless", "--play", "#replay=B3p6eno"}, "not raw deflate data"},
      {{"--headless", "--play", "https://www.example.org/brombel/"}, "holds no replay"},
      // "brombel-demo 1\ntime 0\n1 2 3\n", deflated.
      {{"--headless", "--play", "#replay=SyrKz01KzdFNSc3NVzDkKsnMTVUw4DJUMFIw5gIA"},
       "#replay:3: expected 4 numbers, found 3"},
      {{"--replay-link", "missing.demo"}, "cannot read 'missing.demo'"},
      {{"--replay-link", "bad.demo"}, "bad.demo:4:"},
      {{"--replay-link"}, "--replay-link needs a value (FILE)"},
  };
  for (const Case& c : cases) {
    ProgramResult run = brombel(c.options, dir.path());
    std::string joined;
    for (const std::string& o : c.options) joined += o + " ";
    EXPECT_EQ(run.exit_status, 2) << joined;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << joined << "\n" << run.err;
    EXPECT_EQ(run.out, "") << joined;
  }
}

TEST(HeadlessRun, HelpPrintsTheUsageTheControlsAndTheOptions) {
  test::TempDir dir;
  ProgramResult run = brombel({"--help"}, dir.path());
  EXPECT_EQ(run.exit_status, 0);
  for (const char* part : {"Usage: brombel", "Esc", "--headless", "--play", "--record", "--time",
                           "--frames", "--dump", "--screenshot", "--scale", "--sensitivity"}) {
    EXPECT_NE(run.out.find(part), std::string::npos) << part;
  }
}

}  // namespace
