// Closed standard streams are opened on /dev/null before anything else is opened, and
// a write to standard output that fails is known.
#include "hosts/core/files/std_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace host {
namespace {

bool is_dev_null(int fd) {
  struct stat stream {
  }, null{};
  return ::fstat(fd, &stream) == 0 && ::stat("/dev/null", &null) == 0 &&
         stream.st_rdev == null.st_rdev && S_ISCHR(stream.st_mode);
}

// Each case runs in a child, whose streams it may close.
TEST(StandardStreams, ClosedOnesAreOpenedOnDevNullSoNoFileTakesTheirNumber) {
  struct Case {
    const char* what;
    std::vector<int> closed;
  };
  const Case cases[] = {
      {"standard output", {STDOUT_FILENO}},
      {"standard error", {STDERR_FILENO}},
      {"all three", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          for (int fd : c.closed) ::close(fd);
          open_closed_standard_streams();
          bool all_null = true;
          for (int fd : c.closed) all_null = all_null && is_dev_null(fd);
          // A file opened now (a recording, the X connection) gets a number of its own.
          int file = ::open("/dev/zero", O_RDONLY);
          std::_Exit(all_null && file > STDERR_FILENO ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << c.what;
  }
}

TEST(StandardStreams, AWriteThatDidNotReachStandardOutputIsKnownWithItsReason) {
  struct Case {
    const char* what;
    FILE* (*stream)();
  };
  const Case cases[] = {
      {"the run's text (the credits)", checked_standard_output},
      {"stdout itself (--help)", [] { return stdout; }},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          int full = ::open("/dev/full", O_WRONLY);
          ::dup2(full, STDOUT_FILENO);
          std::fputs("Brombel by Razo Starpilot\n", c.stream());
          std::fflush(c.stream());
          std::string error;
          bool written = standard_output_written(&error);
          std::_Exit(!written && error == "cannot write to standard output: No space left on device"
                         ? 0
                         : 1);
        },
        testing::ExitedWithCode(0), "")
        << c.what;
  }
  std::string error;
  EXPECT_TRUE(standard_output_written(&error)) << error;
}

}  // namespace
}  // namespace host
