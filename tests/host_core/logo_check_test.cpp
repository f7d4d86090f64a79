// The logo looked for before the run: found where the game will find it, and where it
// is nowhere, every place it was looked for named in one line.
#include "hosts/core/run/logo_check.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/run_context.h"
#include "tests/support/temp_files.h"

namespace host {
namespace {

namespace fs = std::filesystem;

class LogoCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    before_ = fs::current_path();
    fs::current_path(work_.path());
    pc::run().data_dirs = {first_.path(), second_.path()};
  }
  void TearDown() override {
    fs::current_path(before_);
    pc::run().data_dirs.clear();
  }
  static void put_logo(const std::string& dir) {
    fs::create_directories(dir + "/rawfiler");
    test::write_file(dir + "/rawfiler/brombel.raw", std::string("\x01\x01\x04", 3));
  }

  fs::path before_;
  test::TempDir work_;
  test::TempDir first_;
  test::TempDir second_;
};

TEST_F(LogoCheckTest, ALogoWhereTheGameLooksIsFoundAndNothingIsSaid) {
  for (const test::TempDir* dir : {&work_, &first_, &second_}) {
    SCOPED_TRACE(dir->path());
    put_logo(dir->path());
    EXPECT_EQ(missing_logo_message(), std::nullopt);
    fs::remove_all(dir->path() + "/rawfiler");
  }
}

TEST_F(LogoCheckTest, ALogoNowhereGetsOneLineWithEveryPlaceLookedIn) {
  // A folder of the logo's name is no logo, to the game as to this check.
  fs::create_directories(work_.file("rawfiler/brombel.raw"));
  std::optional<std::string> message = missing_logo_message();
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(*message, "no logo: looked for " + fs::current_path().string() +
                          "/rawfiler/brombel.raw, " + first_.path() + "/rawfiler/brombel.raw, " +
                          second_.path() + "/rawfiler/brombel.raw; playing without it");
  EXPECT_EQ(message->find('\n'), std::string::npos);
}

TEST_F(LogoCheckTest, ALogoThatIsThereButDoesNotOpenIsNamedWithTheReasonNotCalledMissing) {
  put_logo(first_.path());
  // No descriptor left to open it with: every number below the lowest free one is taken.
  int lowest_free = ::dup(0);
  ASSERT_GE(lowest_free, 0);
  ::close(lowest_free);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit none = before;
  none.rlim_cur = static_cast<rlim_t>(lowest_free);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
  std::optional<std::string> message = missing_logo_message();
  ::setrlimit(RLIMIT_NOFILE, &before);
  EXPECT_EQ(message, "cannot open the logo '" + first_.path() +
                         "/rawfiler/brombel.raw': Too many open files; playing without it");
}

}  // namespace
}  // namespace host
