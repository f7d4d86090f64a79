#include "hosts/core/demo/demo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/core/demo/demo_recorder.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_files.h"

namespace host {
namespace {

using test::FileSizeLimit;
using test::read_file;
using test::TempDir;
using test::write_file;

// The four readings in file order, KEY DX DY BUTTONS, with single spaces: exactly a demo line
// without its newline, so the recorder tests build their expected text from it. std::to_string
// takes the key as a number, so 27 comes out as "27" and not as a control character.
std::string describe(const pc::FrameReadings& f) {
  return std::to_string(f.key) + " " + std::to_string(f.dx) + " " + std::to_string(f.dy) + " " +
         std::to_string(f.buttons);
}

// Puts each frame in brackets, as in "[1 2 3 4][5 6 7 8]", so a failed comparison shows where the
// lists part.
std::string describe(const std::vector<pc::FrameReadings>& frames) {
  std::string out;
  for (const pc::FrameReadings& f : frames) out.append("[").append(describe(f)).append("]");
  return out;
}

// Takes frames until the stream has none left. A fault ends the loop in the same way as the end of
// the demo, so a caller that must tell them apart looks at error() afterwards.
std::vector<pc::FrameReadings> all_frames(DemoStream& demo) {
  std::vector<pc::FrameReadings> frames;
  while (std::optional<pc::FrameReadings> frame = demo.next_frame()) frames.push_back(*frame);
  return frames;
}

// A text that must be read, with the time and the frames it must give.
struct GoodDemo {
  const char* what;
  std::string text;
  int64_t time_s;
  std::vector<pc::FrameReadings> frames;
};

// The table is built at the first call and kept, so the reference stays valid. The extremes row
// fixes the ranges: an unsigned byte for the key, signed 16 bits for each movement, unsigned 16
// bits for the buttons. A lone CR before the end of the input is taken as part of a line end, as
// in the CRLF row without a last newline.
const std::vector<GoodDemo>& good_demos() {
  static const std::vector<GoodDemo> demos = {
      {"no frames", "brombel-demo 1\ntime 0\n", 0, {}},
      {"no final newline", "brombel-demo 1\ntime 7\n1 2 3 4", 7, {{1, 2, 3, 4}}},
      {"time line without newline", "brombel-demo 1\ntime 7", 7, {}},
      {"extremes",
       "brombel-demo 1\ntime -9223372036854775808\n255 -32768 32767 65535\n0 32767 -32768 0\n",
       INT64_MIN,
       {{255, -32768, 32767, 65535}, {0, 32767, -32768, 0}}},
      {"largest time", "brombel-demo 1\ntime 9223372036854775807\n", INT64_MAX, {}},
      {"CRLF line ends",
       "brombel-demo 1\r\ntime 5\r\n27 0 -1 1\r\n0 0 0 0\r\n",
       5,
       {{27, 0, -1, 1}, {0, 0, 0, 0}}},
      {"CRLF, last line without newline",
       "brombel-demo 1\r\ntime 5\r\n27 0 -1 1\r",
       5,
       {{27, 0, -1, 1}}},
      {"comments everywhere after the header",
       "brombel-demo 1\n# recorded by hand\ntime 3\n#\n100 1 1 0\n# 1 2 3\n#x y\n"
       "101 2 2 1\n# the end",
       3,
       {{100, 1, 1, 0}, {101, 2, 2, 1}}},
      {"CRLF comment", "brombel-demo 1\r\n# note\r\ntime 1\r\n", 1, {}},
  };
  return demos;
}

TEST(ParseDemoTest, ReadsGoodDemos) {
  for (const GoodDemo& c : good_demos()) {
    std::string error;
    // An assertion guards the demo, since the lines after it dereference the optional.
    std::optional<Demo> demo = parse_demo(c.text, "good.demo", &error);
    ASSERT_TRUE(demo.has_value()) << c.what << ": " << error;
    EXPECT_EQ(demo->time_s, c.time_s) << c.what;
    EXPECT_EQ(describe(demo->frames), describe(c.frames)) << c.what;
  }
}

// A text that must be refused, the line the error must name, counted from 1, and a part of the
// message it must contain.
struct BadDemo {
  std::string text;
  int line;
  std::string fragment;
};

const std::vector<BadDemo>& bad_demos() {
  static const std::string h = "brombel-demo 1\ntime 0\n";  // frames start on line 3
  static const std::vector<BadDemo> demos = {
      {"", 1, "missing header 'brombel-demo 1'"},
      {"\n", 1, "missing header 'brombel-demo 1'"},
      {"brombel-demo\ntime 0\n", 1, "missing header"},
      {"brombel-demo 1 \ntime 0\n", 1, "missing header"},
      {"Brombel-demo 1\ntime 0\n", 1, "missing header"},
      {"\xEF\xBB\xBF"
       "brombel-demo 1\ntime 0\n",
       1, "missing header"},
      {"# comment first\nbrombel-demo 1\ntime 0\n", 1, "missing header"},
      {"brombel-demo 01\ntime 0\n", 1, "missing header"},
      {"brombel-demo 2\ntime 0\n", 1, "unsupported demo version 2"},
      {"brombel-demo 12\ntime 0\n", 1, "unsupported demo version 12"},
      {"brombel-demo 1\n", 2, "missing 'time SECONDS' line"},
      {"brombel-demo 1", 2, "missing 'time SECONDS' line"},
      {"brombel-demo 1\n# only a comment\n", 3, "missing 'time SECONDS' line"},
      {"brombel-demo 1\n1 2 3 4\n", 2, "missing 'time SECONDS' line"},
      {"brombel-demo 1\ntime\n", 2, "missing 'time SECONDS' line"},
      {"brombel-demo 1\ntime x\n", 2, "not a decimal integer: 'x'"},
      {"brombel-demo 1\ntime +5\n", 2, "not a decimal integer: '+5'"},
      {"brombel-demo 1\ntime 5 6\n", 2, "not a decimal integer: '5 6'"},
      {"brombel-demo 1\ntime  5\n", 2, "two spaces at column 5"},
      {"brombel-demo 1\ntime 5 \n", 2, "ends with a space"},
      {"brombel-demo 1\ntime 9223372036854775808\n", 2, "out of range"},
      {h + "1 2 3\n", 3, "expected 4 numbers, found 3"},
      {h + "1 2 3 4 5\n", 3, "expected 4 numbers, found 5"},
      {h + "1\n", 3, "expected 4 numbers, found 1"},
      {h + "\n", 3, "empty line"},
      {h + "1 2 3 4\n\n", 4, "empty line"},
      {h + "\r\n", 3, "empty line"},
      {h + "300 0 0 0\n", 3, "KEY 300 is out of range 0..255"},
      {h + "256 0 0 0\n", 3, "KEY 256 is out of range 0..255"},
      {h + "-1 0 0 0\n", 3, "KEY -1 is out of range 0..255"},
      {h + "0 -32769 0 0\n", 3, "DX -32769 is out of range -32768..32767"},
      {h + "0 0 32768 0\n", 3, "DY 32768 is out of range -32768..32767"},
      {h + "0 0 0 65536\n", 3, "BUTTONS 65536 is out of range 0..65535"},
      {h + "0 0 0 -1\n", 3, "BUTTONS -1 is out of range 0..65535"},
      {h + "0 99999999999999999999 0 0\n", 3, "DX 99999999999999999999 is out of range"},
      {h + "x1 0 0 0\n", 3, "not a decimal integer: 'x1'"},
      {h + "1 2x 3 4\n", 3, "not a decimal integer: '2x'"},
      {h + "+1 0 0 0\n", 3, "not a decimal integer: '+1'"},
      {h + "1 - 0 0\n", 3, "not a decimal integer: '-'"},
      {h + "1 0 0 0x1\n", 3, "not a decimal integer: '0x1'"},
      {h + "1 0 0 1.0\n", 3, "not a decimal integer: '1.0'"},
      {h + "1 0 0 \x01\n", 3, "not a decimal integer: '\\x01'"},
      {h + "1  2 3 4\n", 3, "two spaces at column 2; numbers are separated by single spaces"},
      {h + " 1 2 3 4\n", 3, "begins with a space"},
      {h + "1 2 3 4 \n", 3, "ends with a space"},
      {h + "1\t2 3 4\n", 3, "a tab at column 2"},
      {h + "1 2 3 4\r\r\n", 3, "'\\x0d' at column 8"},
      {h + "1 2\r3 4\n", 3, "'\\x0d' at column 4"},
      {h + " # not a comment\n", 3, "begins with a space"},
      // Physical lines are counted, comments and all.
      {h + "1 2 3 4\n# c\n# d\n1 2 3\n", 6, "expected 4 numbers, found 3"},
      {"brombel-demo 1\r\n# c\r\ntime 0\r\n0 0 0 0\r\n0 0 0 x\r\n", 5, "'x'"},
  };
  return demos;
}

TEST(ParseDemoTest, RefusesBadDemosNamingFileAndLine) {
  for (const BadDemo& c : bad_demos()) {
    std::string error;
    std::optional<Demo> demo = parse_demo(c.text, "bad.demo", &error);
    // Printed with escapes, so control bytes and line ends in the bad text stay readable in a
    // failure.
    std::string shown = testing::PrintToString(c.text);
    EXPECT_FALSE(demo.has_value()) << shown;
    std::string prefix = "bad.demo:" + std::to_string(c.line) + ": ";
    // rfind from position 0 can match only at the start, so this asks whether the error begins
    // with the file and line.
    EXPECT_EQ(error.rfind(prefix, 0), 0u) << shown << " gave \"" << error << "\"";
    EXPECT_NE(error.find(c.fragment), std::string::npos)
        << shown << " gave \"" << error << "\", expected \"" << c.fragment << "\"";
    // The message must stay on one line, even where the text it quotes contains control bytes.
    EXPECT_EQ(error.find('\n'), std::string::npos) << shown;
  }
}

TEST(ParseDemoTest, ShortensAHugeBadField) {
  // 2000 characters are well below the 4096 a line may have, so the refusal is for the field and
  // not for the length of the line.
  std::string junk(2000, 'z');
  std::string error;
  EXPECT_FALSE(parse_demo("brombel-demo 1\ntime 0\n" + junk + " 0 0 0\n", "n", &error));
  EXPECT_NE(error.find("not a decimal integer: 'zzz"), std::string::npos) << error.substr(0, 80);
  EXPECT_LT(error.size(), 200u);
  // Numbers too: a version or a count of two thousand digits is cut as a word is.
  const std::string digits(2000, '9');
  // A long number is quoted by its first 40 digits and an ellipsis, which keeps the message under
  // 200 characters.
  const std::string forty = digits.substr(0, 40) + "...";
  const std::pair<std::string, std::string> numbers[] = {
      {"brombel-demo " + digits + "\n", "n:1: unsupported demo version " + forty},
      {"brombel-demo 1\ntime " + digits + "\n", "n:2: time " + forty + " is out of range"},
      {"brombel-demo 1\ntime 0\n0 " + digits + " 0 0\n", "n:3: DX " + forty + " is out of range"},
  };
  for (const auto& [text, begins] : numbers) {
    EXPECT_FALSE(parse_demo(text, "n", &error));
    EXPECT_TRUE(error.starts_with(begins)) << error.substr(0, 80);
    EXPECT_LT(error.size(), 200u);
  }
}

// Small limits, so that the cases show where each one falls: a line of 32 bytes and a
// file of 64 are taken, one byte more is not.
TEST(ParseDemoTest, RefusesALineOrAFilePastItsLimitWhereItGoesPast) {
  // The line limit comes first, the file limit second.
  constexpr DemoLimits kSmall = {32, 64};
  const std::string h = "brombel-demo 1\ntime 0\n";  // 22 bytes; frames start on line 3
  const std::string comment_32 = std::string("#").append(31, 'c');
  struct Case {
    const char* what;
    std::string text;
    int line;  // 0: taken
    const char* fragment;
  };
  const Case cases[] = {
      {"a comment as long as a line may be", h + comment_32 + "\n", 0, ""},
      {"and its CR still counts", h + comment_32 + "\r\n", 3, "a line longer than 32 bytes"},
      {"a comment one byte longer", h + comment_32 + "c\n0 0 0 0\n", 3, "a line longer than 32"},
      {"a last line without newline", h + "0 0 0 0\n" + comment_32 + "c", 4, "longer than 32"},
      {"a first line of junk", std::string(40, '\0'), 1, "a line longer than 32 bytes"},
      {"a file as long as a file may be", h + "1 1 1 1\n2 2 2 2\n3 3 3 3\n4 4 4 4\n5 5 5 5\n#\n", 0,
       ""},
      {"one byte more, on the line it falls in",
       h + "1 1 1 1\n2 2 2 2\n3 3 3 3\n4 4 4 4\n5 5 5 5\n#\n0", 9,
       "the file goes on past 64 bytes, longer than any demo"},
      {"past it in the middle of a line", h + comment_32 + "\n" + comment_32 + "\n", 4,
       "goes on past 64 bytes"},
      {"a bad line before the limit is reported as such", h + "1 2 3\n" + std::string(60, '#'), 3,
       "expected 4 numbers, found 3"},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<Demo> demo = parse_demo(c.text, "big.demo", &error, kSmall);
    if (c.line == 0) {
      EXPECT_TRUE(demo.has_value()) << c.what << ": " << error;
      // An accepted case has no error to look at.
      continue;
    }
    EXPECT_FALSE(demo.has_value()) << c.what;
    std::string prefix = "big.demo:" + std::to_string(c.line) + ": ";
    EXPECT_EQ(error.rfind(prefix, 0), 0u) << c.what << " gave \"" << error << "\"";
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.what << " gave \"" << error << "\"";
  }
}

// The limit falls where it falls whichever way the bytes come: a demo of exactly the
// limit is taken from memory, a file or a pipe, and one byte more is refused. The
// limit lies past a few of the reader's blocks and in none's end.
TEST(ReadDemoTest, TakesADemoOfExactlyTheLimitFromMemoryAFileOrAPipe) {
  std::string text = "brombel-demo 1\ntime 0\n";
  while (text.size() < 200000) text += "0 1 1 0\n";
  const DemoLimits limits = {4096, text.size()};
  TempDir dir;
  enum class Source { kMemory, kFile, kPipe };
  for (Source source : {Source::kMemory, Source::kFile, Source::kPipe}) {
    for (const std::string& demo : {text, text + "#"}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(source)) + ", " + std::to_string(demo.size()) +
                   " bytes");
      std::string error;
      bool checked = false;
      if (source == Source::kMemory) {
        checked = DemoStream(demo, "limit.demo", limits).check(&error);
      } else if (source == Source::kFile) {
        write_file(dir.file("limit.demo"), demo);
        int fd = open(dir.file("limit.demo").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        checked = DemoStream(fd, "limit.demo", limits).check(&error);
        close(fd);
      } else {
        int ends[2];
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
        std::thread writer([&] {
          (void)write(ends[1], demo.data(), demo.size());
          close(ends[1]);
        });
        checked = DemoStream(ends[0], "limit.demo", limits).check(&error);
        writer.join();
        close(ends[0]);
      }
      if (demo.size() == limits.file_bytes) {
        EXPECT_TRUE(checked) << error;
      } else {
        EXPECT_FALSE(checked);
        EXPECT_NE(error.find("the file goes on past " + std::to_string(limits.file_bytes)),
                  std::string::npos)
            << error;
      }
    }
  }
}

// The default limit at its edge: the # and 4095 characters make a line of 4096 bytes and pass, one
// more is refused.
TEST(ParseDemoTest, TakesNoLineLongerThanAPersonWrites) {
  const std::string h = "brombel-demo 1\ntime 0\n";
  std::string error;
  EXPECT_TRUE(parse_demo(h + "#" + std::string(4095, 'c') + "\n", "n", &error)) << error;
  EXPECT_FALSE(parse_demo(h + "#" + std::string(4096, 'c') + "\n", "n", &error));
  EXPECT_EQ(error, "n:3: a line longer than 4096 bytes; no demo has one");
}

// A pipe whose writer never closes it: the read end is non-blocking, so a reader that
// waited for the end of the input would get EAGAIN instead of the fault.
TEST(ReadDemoTest, RefusesABadLineBeforeTheInputEnds) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  // Only the read end needs this; the text is short enough for the pipe to hold, so the write
  // below does not wait for a reader.
  ASSERT_EQ(fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
  const std::string text = "brombel-demo 1\ntime 0\n0 0 0 0\n1 2 3\n0 0 0 0\n";
  ASSERT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  std::string error;
  EXPECT_FALSE(DemoStream(ends[0], "pipe").check(&error));
  // The write end is still open here, so this message can only come from a reader that judges
  // lines as they arrive. Had it asked for more input first, the error would be about the read.
  EXPECT_EQ(error, "pipe:4: expected 4 numbers, found 3");
  close(ends[0]);
  close(ends[1]);
}

// An input that never ends: good lines for as long as anyone reads them.
TEST(ReadDemoTest, StopsReadingAnEndlessInputAtTheFileLimit) {
  int ends[2];
  // A socket pair instead of a pipe, because send with MSG_NOSIGNAL then reports a closed
  // connection as an error where a write to a pipe would raise SIGPIPE and end the test program.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  std::thread writer([fd = ends[1]] {
    std::string lines = "brombel-demo 1\ntime 0\n";
    (void)send(fd, lines.data(), lines.size(), MSG_NOSIGNAL);
    lines.clear();
    // 512 lines of 8 bytes make 4096 bytes a send. The loop ends only when a send fails, so the
    // reader's limit is what ends the check.
    for (int i = 0; i < 512; ++i) lines += "0 0 0 0\n";
    while (send(fd, lines.data(), lines.size(), MSG_NOSIGNAL) > 0) {
    }
  });
  constexpr DemoLimits kLimits = {4096, 1 << 20};
  std::string error;
  // Kept in a variable and judged only after the writer has been stopped and joined; a std::thread
  // destroyed while still joinable ends the whole program.
  const bool checked = DemoStream(ends[0], "endless", kLimits).check(&error);
  shutdown(ends[0], SHUT_RDWR);  // the writer's next send fails: it stops
  writer.join();
  close(ends[0]);
  close(ends[1]);
  EXPECT_FALSE(checked);
  // 22 bytes of header, then 8 a line: byte 1 MiB + 1 is in line 131072.
  EXPECT_EQ(error, "endless:131072: the file goes on past 1048576 bytes, longer than any demo");
}

// The order matters to the full-disk test: two short lines come first and are kept, and the third
// is long enough to be cut in the middle. That third frame also holds the largest key, both ends
// of the movement range and the largest button value.
const std::vector<pc::FrameReadings> kRecordedFrames = {
    {0, 0, 0, 0},     {27, -1, 1, 1}, {255, -32768, 32767, 65535}, {100, 32767, -32768, 0},
    {9, 10, -100, 7},
};

// Goes through the smallest and largest times as well as ordinary ones. The path is the same in
// each round, so from the second on the recorder must also replace the file of the round before.
TEST(DemoRecorderTest, WritesTheFormatByteForByteAndReadsBack) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  for (int64_t time_s : {int64_t{0}, int64_t{1700000000}, INT64_MIN, INT64_MAX}) {
    std::string path = dir.file("run.demo");
    {
      DemoRecorder recorder;
      std::string error;
      ASSERT_TRUE(recorder.open(path, time_s, &error)) << error;
      for (const pc::FrameReadings& frame : kRecordedFrames) recorder.write(frame);
    }  // the destructor closes
    std::string expected = "brombel-demo 1\ntime " + std::to_string(time_s) + "\n";
    for (const pc::FrameReadings& frame : kRecordedFrames) expected += describe(frame) + "\n";
    std::string text = read_file(path);
    EXPECT_EQ(text, expected);

    std::string error;
    std::optional<Demo> demo = parse_demo(text, path, &error);
    ASSERT_TRUE(demo.has_value()) << error;
    EXPECT_EQ(demo->time_s, time_s);
    EXPECT_EQ(describe(demo->frames), describe(kRecordedFrames));
  }
}

// Reads the file while the recorder is still open. The header must be there straight after open
// and each line straight after write, so nothing may wait in a buffer that a crash would lose.
TEST(DemoRecorderTest, EachLineReachesTheFileAtOnce) {
  TempDir dir;
  std::string path = dir.file("live.demo");
  DemoRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.open(path, 42, &error)) << error;
  EXPECT_TRUE(recorder.is_open());
  EXPECT_EQ(read_file(path), "brombel-demo 1\ntime 42\n");
  recorder.write({65, 3, -4, 1});
  EXPECT_EQ(read_file(path), "brombel-demo 1\ntime 42\n65 3 -4 1\n");
  recorder.close();
  EXPECT_FALSE(recorder.is_open());
  recorder.write({1, 1, 1, 1});  // closed: ignored
  EXPECT_EQ(read_file(path), "brombel-demo 1\ntime 42\n65 3 -4 1\n");
}

TEST(DemoRecorderTest, ReplacesAnExistingFileWithMode0644) {
  TempDir dir;
  std::string path = dir.file("old.demo");
  // Longer than the new demo, so any old content that was not cut off would show behind it.
  write_file(path, std::string(1000, 'x'));
  // With an empty mask the mode the recorder asks for is the mode a new file gets. The mask
  // belongs to the whole process, so it is put back before the assertion can leave the test.
  mode_t old_mask = umask(0);
  DemoRecorder recorder;
  std::string error;
  bool opened = recorder.open(path, 1, &error);
  umask(old_mask);
  ASSERT_TRUE(opened) << error;
  recorder.close();
  EXPECT_EQ(read_file(path), "brombel-demo 1\ntime 1\n");
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // 07777 drops the file type and keeps the permission bits.
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// Two kinds of refusal: a parent directory that does not exist and a path that is itself a
// directory. The recorder must not create the parent to make room for its file.
TEST(DemoRecorderTest, RefusesAnUnwritablePath) {
  TempDir dir;
  for (const std::string& path : {dir.file("missing/run.demo"), dir.path()}) {
    DemoRecorder recorder;
    std::string error;
    EXPECT_FALSE(recorder.open(path, 0, &error)) << path;
    EXPECT_FALSE(recorder.is_open());
    EXPECT_EQ(error.rfind("cannot write '" + path + "': ", 0), 0u) << error;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

// The limit cuts the third line in two: the file keeps the two lines before it and
// nothing of the broken one, and once a line is lost no later frame is written, even
// when the disk has room again, since a demo with a gap would play a different run.
TEST(DemoRecorderTest, AFullDiskLeavesTheFramesBeforeItAndNoGap) {
  TempDir dir;
  std::string path = dir.file("full.demo");
  const std::string kept = "brombel-demo 1\ntime 0\n0 0 0 0\n27 -1 1 1\n";
  DemoRecorder recorder;
  {
    // Ends six bytes into the third line, after "255 -3", so a write that went only part of the
    // way would leave those six bytes behind. The limit holds for this block only.
    FileSizeLimit limit(kept.size() + std::string("255 -3").size());
    ASSERT_TRUE(limit.active());
    std::string error;
    ASSERT_TRUE(recorder.open(path, 0, &error)) << error;
    for (const pc::FrameReadings& frame : kRecordedFrames) recorder.write(frame);
  }
  // Outside the block, so this line would fit again; it must be dropped because a frame before it
  // was lost.
  recorder.write({1, 2, 3, 4});
  recorder.close();
  // The first error is still there after close, as EFBIG, which is what the system reports for a
  // file grown past its size limit.
  EXPECT_EQ(recorder.error_number(), EFBIG) << "the run must be able to say the file is short";

  std::string text = read_file(path);
  EXPECT_EQ(text, kept);
  std::string error;
  std::optional<Demo> demo = parse_demo(text, path, &error);
  ASSERT_TRUE(demo.has_value()) << error;
  EXPECT_EQ(demo->frames.size(), 2u);
}

// A recording stops where a reader would stop reading, so every recording plays back.
TEST(DemoRecorderTest, StopsAtTheLongestDemoAReaderTakes) {
  TempDir dir;
  std::string path = dir.file("long.demo");
  const std::string header = "brombel-demo 1\ntime 0\n";
  // 22 + 24 + 4 is 50 bytes. Three lines end at byte 46, and a fourth would end at 54, so it is
  // left out whole rather than cut.
  const uint64_t limit = header.size() + 3 * 8 + 4;  // room for three lines and a half
  DemoRecorder recorder(limit);
  std::string error;
  ASSERT_TRUE(recorder.open(path, 0, &error)) << error;
  for (int i = 0; i < 5; ++i) recorder.write({1, 2, 3, 4});
  recorder.close();
  // The recorder's own limit gives the same error number as a file limit set by the system, so a
  // caller handles both alike.
  EXPECT_EQ(recorder.error_number(), EFBIG);
  std::string text = read_file(path);
  EXPECT_EQ(text, header + "1 2 3 4\n1 2 3 4\n1 2 3 4\n");
  // Read under the very limit it was recorded with, which proves that writer and reader count the
  // same bytes.
  EXPECT_TRUE(parse_demo(text, path, &error, DemoLimits{4096, limit}).has_value()) << error;
}

// The page's recording stops at the limit as a file does, and leaves no gap: a short
// line that would still fit after a long one that did not is not kept either.
TEST(DemoTapeTest, StopsAtTheLongestDemoAReaderTakesWithNoGap) {
  const std::string header = "brombel-demo 1\ntime 0\n";
  // 22 + 8 + 10 is 40 bytes. The first frame brings the text to 30, the second would bring it to
  // 54 and is dropped, and the third would end at 38, within the limit, yet must be dropped as
  // well.
  const uint64_t limit = header.size() + 8 + 10;
  DemoTape tape(0, limit);
  tape.write({0, 0, 0, 0});
  tape.write({255, -32768, -32768, 65535});  // 24 bytes: past the limit
  tape.write({0, 0, 0, 0});                  // 8 bytes would fit, after a lost frame
  EXPECT_EQ(tape.text(), header + "0 0 0 0\n");
  std::string error;
  EXPECT_TRUE(parse_demo(tape.text(), "tape", &error, DemoLimits{4096, limit}).has_value())
      << error;
  // At the default limit, every frame is kept.
  DemoTape long_tape(0);
  for (int i = 0; i < 1000; ++i) long_tape.write({255, -32768, -32768, 65535});
  // Each of these lines is the longest a frame can have, 24 bytes with its newline.
  EXPECT_EQ(long_tape.text().size(), header.size() + 1000 * 24);
}

// open_demo checks before it returns, so time and frames can be taken without a call to check. A
// bad demo gives no stream at all, and the error names the path as it was passed in.
TEST(LoadDemoTest, ReadsAFileAndNamesItInErrors) {
  TempDir dir;
  std::string good = dir.file("good.demo");
  write_file(good, "brombel-demo 1\ntime 9\n1 2 3 4\n");
  std::string error;
  std::unique_ptr<DemoStream> demo = open_demo(good, &error);
  ASSERT_NE(demo, nullptr) << error;
  EXPECT_EQ(demo->time_s(), 9);
  EXPECT_EQ(describe(all_frames(*demo)), "[1 2 3 4]");

  std::string bad = dir.file("bad.demo");
  write_file(bad, "brombel-demo 1\ntime 9\n1 2 3\n");
  EXPECT_EQ(open_demo(bad, &error), nullptr);
  EXPECT_EQ(error, bad + ":3: expected 4 numbers, found 3");
}

// Covers failures at different moments: an absent file fails when it is opened, while a directory
// can be opened for reading on Linux and fails with EISDIR when it is read.
TEST(LoadDemoTest, RefusesWhatCannotBeReadWithTheSystemsReason) {
  TempDir dir;
  struct Case {
    std::string path;
    int error_number;
  };
  const Case cases[] = {
      {dir.file("absent.demo"), ENOENT},
      {dir.file("absent/x.demo"), ENOENT},
      {dir.path(), EISDIR},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(open_demo(c.path, &error), nullptr) << c.path;
    EXPECT_NE(error.find("'" + c.path + "'"), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(c.error_number)), std::string::npos) << error;
  }
}

// Long enough that a file is read in many windows, with comments and CRLF among the
// frames; the same frames come out whichever way the bytes come in.
std::string long_demo_text(size_t frames, std::vector<pc::FrameReadings>* expected) {
  std::string text = "brombel-demo 1\r\n# made for the test\ntime 77\n";
  for (size_t i = 0; i < frames; ++i) {
    // dx runs from -300 to 300 and dy from 0 down to -36. The inner cast to int comes before the
    // minus because i is unsigned and negating it would wrap around.
    pc::FrameReadings frame{static_cast<uint8_t>(i % 200), static_cast<int16_t>(i % 601 - 300),
                            static_cast<int16_t>(-static_cast<int>(i % 37)),
                            static_cast<uint16_t>(i % 3)};
    expected->push_back(frame);
    // Every fifth line ends in CRLF, and a comment follows every thousandth frame, so both turn up
    // at many different offsets within the reader's windows.
    text += describe(frame) + (i % 5 == 0 ? "\r\n" : "\n");
    if (i % 1000 == 0) text += "# frame " + std::to_string(i) + "\n";
  }
  return text;
}

// Plays one text from three sources and expects the same frames twice from each. Memory and a pipe
// are checked by hand, the file by open_demo. The second round matters most for the pipe, whose
// bytes are gone once read, so the stream must have kept them.
TEST(DemoStreamTest, PlaysEveryFrameOnceAfterTheCheckFromMemoryAFileOrAPipe) {
  std::vector<pc::FrameReadings> expected;
  const std::string text = long_demo_text(30000, &expected);
  ASSERT_GT(text.size(), 4u << 16) << "shorter than a few of the reader's windows";
  TempDir dir;
  const std::string path = dir.file("long.demo");
  write_file(path, text);
  enum class Source { kMemory, kFile, kPipe };
  for (Source source : {Source::kMemory, Source::kFile, Source::kPipe}) {
    SCOPED_TRACE(static_cast<int>(source));
    std::unique_ptr<DemoStream> demo;
    std::string error;
    std::thread writer;
    int ends[2] = {-1, -1};
    if (source == Source::kMemory) {
      demo = std::make_unique<DemoStream>(text, "long.demo");
      ASSERT_TRUE(demo->check(&error)) << error;
    } else if (source == Source::kFile) {
      demo = open_demo(path, &error);
      ASSERT_NE(demo, nullptr) << error;
    } else {
      // Read once only: kept as it is checked.
      ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
      // A thread is needed because the text is longer than a pipe usually holds: a write from this
      // thread would wait for a reader that has not started yet. Closing the end is what tells the
      // stream that the demo is over.
      writer = std::thread([&] {
        (void)write(ends[1], text.data(), text.size());
        close(ends[1]);
      });
      demo = std::make_unique<DemoStream>(ends[0], "pipe");
      bool checked = demo->check(&error);
      // Joined before the assertion, which would otherwise leave the test with the thread still
      // joinable and end the program.
      writer.join();
      ASSERT_TRUE(checked) << error;
    }
    EXPECT_EQ(demo->time_s(), 77);
    EXPECT_EQ(demo->frame_count(), expected.size());
    EXPECT_EQ(describe(all_frames(*demo)), describe(expected));
    // Asking again after the last frame keeps giving nothing, and it is no error.
    EXPECT_EQ(demo->next_frame(), std::nullopt);
    EXPECT_EQ(demo->error(), "");
    // "Play again": the same frames from the first.
    ASSERT_TRUE(demo->restart());
    EXPECT_EQ(describe(all_frames(*demo)), describe(expected));
    // Only the pipe case has a descriptor here; its write end was closed by the writer.
    if (ends[0] >= 0) close(ends[0]);
  }
}

// A demo checked whole is read again as it plays: should its file change in between,
// cut short or rewritten (to the same length, good lines still), the run stops before
// the first frame that was not checked, says where and how many frames played; a file
// grown longer plays only the frames that were checked.
TEST(DemoStreamTest, AFileChangedWhileItPlaysStopsBeforeTheFirstFrameNotChecked) {
  TempDir dir;
  const std::string path = dir.file("changing.demo");
  const std::string header = "brombel-demo 1\ntime 0\n";
  constexpr size_t kFrames = 30000;  // 240 KB: many of the reader's blocks
  const std::string line = "0 1 1 0\n";
  auto frames = [&](size_t count, const std::string& each) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += each;
    return text;
  };
  const std::string checked = header + frames(kFrames, line);
  struct Case {
    const char* what;
    std::string now;
    size_t first_changed;  // the first frame that is not what was checked
    const char* says;      // "" for none
  };
  const Case cases[] = {
      {"a frame rewritten, the same length and good",
       header + frames(25000, line) + "0 2 2 0\n" + frames(kFrames - 25001, line), 25000,
       "differs from"},
      {"a frame rewritten at the start", header + "0 2 2 0\n" + frames(kFrames - 1, line), 0,
       "differs from"},
      {"a bad line of the same length",
       header + frames(25000, line) + "0 1 1 x\n" + frames(kFrames - 25001, line), 25000,
       "differs from"},
      {"cut short", header + frames(25000, line), 25000, "is shorter than"},
      {"cut in a line", header + frames(25000, line) + "0 1", 25000, "is shorter than"},
      {"grown", checked + frames(100, "1 2 3 4\n") + "junk", kFrames, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(path, checked);
    std::string error;
    std::unique_ptr<DemoStream> demo = open_demo(path, &error);
    ASSERT_NE(demo, nullptr) << error;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.now;  // the same file, rewritten
    const std::vector<pc::FrameReadings> played = all_frames(*demo);
    EXPECT_EQ(describe(played), describe(std::vector<pc::FrameReadings>(
                                    played.size(), pc::FrameReadings{0, 1, 1, 0})));
    if (c.says[0] == '\0') {
      EXPECT_EQ(played.size(), kFrames);
      EXPECT_EQ(demo->error(), "");
      continue;
    }
    EXPECT_LE(played.size(), c.first_changed);
    // Far enough in, the frames before the change play.
    if (c.first_changed > kFrames / 2) {
      EXPECT_GT(played.size(), 0u);
    }
    // The line it stops at is the one after the last frame played (the header's two
    // lines come first); a change in the first lines stops it before the header.
    const size_t stopped_at = played.empty() ? 1 : played.size() + 3;
    EXPECT_EQ(demo->error(), path + ":" + std::to_string(stopped_at) + ": the file " + c.says +
                                 " the demo that was checked; " + std::to_string(played.size()) +
                                 " of its 30000 frames played (the file changed while it played)");
  }
}

// The page's recording (DemoTape) over a long run: what it holds is the run's text and
// no more than twice that room, and it plays back whole.
TEST(DemoTapeTest, HoursOfPlayTakeTheRoomOfTheirTextAndPlayBack) {
  constexpr uint64_t kFramesPerSecond = 70;  // the game's pace, one frame a retrace
  // Three hours at 70 frames a second are 756000 frames.
  constexpr uint64_t kFrames = 3 * 3600 * kFramesPerSecond;
  DemoTape tape(1734856800);
  uint64_t bytes = std::string("brombel-demo 1\ntime 1734856800\n").size();
  pc::FrameReadings last{};
  for (uint64_t i = 0; i < kFrames; ++i) {
    // A key in one frame of 500, small movements of both signs and the left-most bit of the mask
    // set in two frames of seven: lines of varying length, as in real play, so the total has to be
    // summed up line by line.
    last = pc::FrameReadings{static_cast<uint8_t>(i % 500 == 3 ? 'd' : 0),
                             static_cast<int16_t>(i % 41 - 20), static_cast<int16_t>(i % 9 - 4),
                             static_cast<uint16_t>(i % 7 < 2)};
    tape.write(last);
    bytes += describe(last).size() + 1;
  }
  EXPECT_FALSE(tape.full());
  EXPECT_EQ(tape.text().size(), bytes);
  // The bound allows a buffer that doubles as it grows, but no second copy of the text or
  // per-frame storage beside it.
  EXPECT_LE(tape.text().capacity(), 2 * bytes);
  DemoStream played(tape.text(), "tape");
  std::string error;
  ASSERT_TRUE(played.check(&error)) << error;
  EXPECT_EQ(played.frame_count(), kFrames);
  EXPECT_EQ(played.time_s(), 1734856800);
}

// At its limit (on the page the longest demo a reader takes, days of play; here 4 MiB),
// the tape stops as a file does, says so once, and what it holds plays back; its room
// is then that limit and no more, though the last step is short of a doubling.
TEST(DemoTapeTest, StopsAtItsLimitAsAFileDoesAndSaysSoOnce) {
  // 4194304 - 1000 is 4193304 bytes, just short of a power of two, so a buffer that simply doubled
  // to the next one would take more room than the limit.
  constexpr uint64_t kLimit = (uint64_t{4} << 20) - 1000;
  // Static, so the lambda can reach it without a capture; it is set to 0 again below in case the
  // test runs more than once in one process.
  static int told = 0;
  told = 0;
  DemoTape tape(0, kLimit, [] { ++told; });
  uint64_t frames = 0;
  // After the 22 bytes of header, 174720 lines of 24 bytes end at byte 4193302, two short of the
  // limit. The next write does not fit and makes the tape full, but the loop still counts it, so
  // frames ends at 174721.
  for (; !tape.full(); ++frames) tape.write({255, -32768, -32768, 65535});
  // Writes to a full tape must neither add text nor call the callback again.
  for (int i = 0; i < 10; ++i) tape.write({0, 1, -1, 0});
  EXPECT_EQ(told, 1);
  EXPECT_LE(tape.text().size(), kLimit);
  // Less than one longest line is left free, so the tape did not stop early.
  EXPECT_GT(tape.text().size() + 24, kLimit) << "stopped before it was full";
  EXPECT_LE(tape.text().capacity(), kLimit + 64);
  std::string error;
  // The reader gets the tape's own limit, so a tape filled to the brim must still pass its check.
  DemoStream played(tape.text(), "tape", DemoLimits{4096, kLimit});
  ASSERT_TRUE(played.check(&error)) << error;
  EXPECT_EQ(played.frame_count(), frames - 1);  // the frame that found it full is not on it
}

}  // namespace
}  // namespace host
