// The reader of small text files: what is at the path decides, at once, whether it is
// read; whatever is there, nothing waits and nothing is read past the limit.
#include "hosts/core/files/small_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/temp_files.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using Outcome = SmallFile::Outcome;

// A reader that waited (a named pipe's open, a device's endless read) would hold the
// test for ever; the alarm ends it instead, and the test fails by its signal.
class EndsInsteadOfWaiting {
 public:
  EndsInsteadOfWaiting() {
    // The default action is put back first, since a handler set earlier in the process would catch
    // the alarm and let the wait go on.
    std::signal(SIGALRM, SIG_DFL);
    ::alarm(60);
  }
  // Takes back the pending alarm, so a test that runs later in the same process is not ended by
  // it. The default action for SIGALRM stays in place.
  ~EndsInsteadOfWaiting() { ::alarm(0); }
};

// The folder iterator has a descriptor of its own open while it counts, so the number is one
// higher than without it. Both calls carry the same extra, and only their difference matters.
size_t open_descriptors() {
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

// `make` runs inside the loop, in a folder made for that case, so names such as "link" can be used
// again without clashing.
struct Case {
  const char* name;
  std::function<std::string(const test::TempDir&)> make;  // makes the thing, returns its path
  size_t max_bytes;
  Outcome outcome;
  std::string text;    // kRead: the whole of it
  // The first character picks the form of the message: ':' stands before a system error and gets
  // "cannot read " ahead of the path, a space goes on from the path itself.
  std::string reason;  // else: the reason, after the quoted path
};

// The bytes are captured by copy, because the lambda runs long after this function's parameter has
// gone. As a std::string they may hold a zero byte.
std::function<std::string(const test::TempDir&)> file_of(std::string bytes) {
  return [bytes](const test::TempDir& dir) {
    test::write_file(dir.file("f"), bytes);
    return dir.file("f");
  };
}

// The target is stored in the link as given and looked up from the link's own folder: "nowhere"
// dangles inside the temporary folder, while "/dev/zero" leads out of it.
std::function<std::string(const test::TempDir&)> link_to(std::string target) {
  return [target](const test::TempDir& dir) {
    fs::create_symlink(target, dir.file("link"));
    return dir.file("link");
  };
}

TEST(SmallFileTest, OnlyARegularFileWithinTheLimitIsReadAndAnythingElseSaysWhat) {
  constexpr size_t k = kMaxSmallFileBytes;
  const Case cases[] = {
      {"a file", file_of("scale = 2\n"), k, Outcome::kRead, "scale = 2\n", ""},
      {"an empty file", file_of(""), k, Outcome::kRead, "", ""},
      {"bytes of every kind", file_of(std::string("a\0b\xff\n", 5)), k, Outcome::kRead,
       std::string("a\0b\xff\n", 5), ""},
      {"exactly the limit", file_of("12345678"), 8, Outcome::kRead, "12345678", ""},
      {"a byte past the limit", file_of("123456789"), 8, Outcome::kRefused, "",
       " is larger than 8 bytes (9 bytes)"},
      {"a link to a file",
       [](const test::TempDir& dir) {
         test::write_file(dir.file("real"), "fullscreen = yes\n");
         fs::create_symlink("real", dir.file("link"));
         return dir.file("link");
       },
       k, Outcome::kRead, "fullscreen = yes\n", ""},
      {"nothing there", [](const test::TempDir& dir) { return dir.file("none"); }, k,
       Outcome::kMissing, "", ": No such file or directory"},
      {"a dangling link", link_to("nowhere"), k, Outcome::kMissing, "",
       ": No such file or directory"},
      {"a file where a folder goes",
       [](const test::TempDir& dir) {
         test::write_file(dir.file("file"), "");
         // A path that goes on below a plain file fails with "Not a directory", which must be
         // refused. Only "No such file or directory" counts as missing in this table.
         return dir.file("file/brombel.conf");
       },
       k, Outcome::kRefused, "", ": Not a directory"},
      {"a folder",
       [](const test::TempDir& dir) {
         fs::create_directory(dir.file("folder"));
         return dir.file("folder");
       },
       k, Outcome::kRefused, "", " is a folder, not a file"},
      {"a named pipe with no writer",
       [](const test::TempDir& dir) {
         // EXPECT, not ASSERT: ASSERT returns without a value, which a lambda that returns the
         // path cannot do.
         EXPECT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
         return dir.file("fifo");
       },
       k, Outcome::kRefused, "", " is a named pipe, not a file"},
      {"a link to /dev/zero", link_to("/dev/zero"), k, Outcome::kRefused, "",
       " is a character device, not a file"},
      {"a link to a terminal", link_to("/dev/tty"), k, Outcome::kRefused, "",
       " is a character device, not a file"},
      {"a gibibyte of holes",
       [](const test::TempDir& dir) {
         int fd = ::open(dir.file("sparse").c_str(), O_WRONLY | O_CREAT, 0600);
         // Growing the file this way writes no data, so the case costs next to no disk: 1 << 30 is
         // the 1073741824 bytes that the reason must name.
         EXPECT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
         ::close(fd);
         return dir.file("sparse");
       },
       k, Outcome::kRefused, "", " is larger than 64 KiB (1073741824 bytes)"},
      // The kernel's own files say size 0 and hold more: the read itself keeps the limit.
      {"a /proc file within the limit", [](const test::TempDir&) { return "/proc/self/stat"; }, k,
       Outcome::kRead, "", ""},
      {"a /proc file past the limit", [](const test::TempDir&) { return "/proc/self/status"; }, 16,
       Outcome::kRefused, "", " is larger than 16 bytes"},
  };
  // One alarm covers the whole table, so all the cases together have 60 seconds.
  EndsInsteadOfWaiting guard;
  // Counted before the first case, to be compared after the last.
  const size_t descriptors = open_descriptors();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = c.make(dir);
    SmallFile file = read_small_file(path, c.max_bytes);
    EXPECT_EQ(file.outcome, c.outcome) << file.reason;
    if (c.outcome == Outcome::kRead) {
      // What /proc/self/stat holds changes from one read to the next, so `text` is not compared;
      // the process's own id must be in it, which shows that real contents were read although the
      // size says 0.
      if (path.starts_with("/proc/")) {
        EXPECT_NE(file.text.find(std::to_string(::getpid())), std::string::npos) << file.text;
      } else {
        EXPECT_EQ(file.text, c.text);
      }
      EXPECT_EQ(file.reason, "");
    } else {
      EXPECT_EQ(file.text, "");
      const std::string quoted_path = "'" + path + "'";
      // For example ": Not a directory" gives "cannot read '<path>': Not a directory", and " is a
      // folder, not a file" gives "'<path>' is a folder, not a file".
      const std::string expected =
          (c.reason.starts_with(":") ? "cannot read " : "") + quoted_path + c.reason;
      EXPECT_EQ(file.reason, expected);
    }
  }
  // Checked once for all outcomes, so a refusal that forgets to close what it opened fails here
  // too.
  EXPECT_EQ(open_descriptors(), descriptors) << "a descriptor was left open";
}

TEST(SmallFileTest, APipeWithAWriterIsNeitherWaitedForNorDrained) {
  EndsInsteadOfWaiting guard;
  test::TempDir dir;
  const std::string path = dir.file("fifo");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // Held open at both ends by the test: a reader that read it would wait for more.
  int held = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
  // On Linux, opening a named pipe for reading and writing does not wait for another program, so
  // the test can be its own writer.
  ASSERT_GE(held, 0);
  ASSERT_EQ(::write(held, "scale = 2\n", 10), 10);
  SmallFile file = read_small_file(path);
  EXPECT_EQ(file.outcome, Outcome::kRefused);
  EXPECT_EQ(file.reason, "'" + path + "' is a named pipe, not a file");
  char left[16];
  // All ten bytes must still be there. The descriptor does not block, so had the reader emptied
  // the pipe, this would return -1 at once rather than hang.
  EXPECT_EQ(::read(held, left, sizeof left), 10) << "the reader took the writer's bytes";
  ::close(held);
}

TEST(SmallFileTest, APathWithControlBytesIsNamedEscaped) {
  test::TempDir dir;
  // No file is made here: the missing-file reason is enough to show how the path is written. The
  // closing \a is byte 7, hence \x07 in the expected text.
  const std::string path = dir.file("\x1b]0;pwned\a");
  SmallFile file = read_small_file(path);
  EXPECT_EQ(file.outcome, Outcome::kMissing);
  EXPECT_EQ(file.reason,
            "cannot read '" + dir.path() + "/\\x1b]0;pwned\\x07': No such file or directory");
}

}  // namespace
}  // namespace host
