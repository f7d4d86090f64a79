// The logo looked for before the run: found where the game will find it, and where it
// is nowhere, every place it was looked for named in one line.
#include "hosts/core/run/logo_check.h"

#include <gtest/gtest.h>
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

}  // namespace
}  // namespace host
