// F12's screenshot files: their names, and what happens when the folder refuses them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "hosts/common/picture.h"
#include "hosts/window/screenshot_file.h"
#include "platform/machine.h"
#include "tests/support/run_program.h"

namespace host {
namespace {

// Passed to the saves as an argument, so the expected names don't depend on the clock.
constexpr std::time_t kMoment = 1766380500;  // 2025-12-22 05:15:00 UTC

class ScreenshotFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The expected names spell the moment out in UTC, so the zone is pinned; tzset then makes the
    // C library take up the changed TZ.
    setenv("TZ", "UTC", 1);
    tzset();
    pc::reset_machine();
    pc::machine().video_mode = pc::kModeGraphics;
    pc::machine().vga_memory[321] = 4;
  }
  test::TempDir dir_;
};

TEST_F(ScreenshotFileTest, NamesTheFileForTheMomentAndNeverReplacesOne) {
  std::string error;
  // The -2 name is taken before the first save, so the numbering has to step over a file it did
  // not make.
  test::write_file(dir_.file("brombel-20251222-051500-2.png"), "someone else's");
  std::vector<std::string> saved;
  // All three saves share one moment and so compete for one name: the first gets it plain, the
  // second finds -2 taken and gets -3, the third -4.
  for (int i = 0; i < 3; ++i) {
    std::optional<std::string> path = save_screenshot(pc::machine(), dir_.path(), kMoment, &error);
    ASSERT_TRUE(path.has_value()) << error;
    saved.push_back(std::filesystem::path(*path).filename().string());
  }
  EXPECT_EQ(saved, (std::vector<std::string>{"brombel-20251222-051500.png",
                                             "brombel-20251222-051500-3.png",
                                             "brombel-20251222-051500-4.png"}));
  EXPECT_EQ(test::read_file(dir_.file("brombel-20251222-051500-2.png")), "someone else's");
  // Each file is the picture, as --screenshot writes it.
  ASSERT_TRUE(write_screenshot_png(pc::machine(), dir_.file("expected.png"), &error)) << error;
  // The machine is not changed between the saves, so one expected picture serves for all three.
  for (const std::string& name : saved) {
    EXPECT_EQ(test::read_file(dir_.file(name)), test::read_file(dir_.file("expected.png"))) << name;
  }
}

TEST_F(ScreenshotFileTest, AFolderThatIsNotThereGetsTheReason) {
  std::string error;
  // Nothing creates "gone" inside the temporary folder, so the save has no folder to write into.
  EXPECT_FALSE(save_screenshot(pc::machine(), dir_.file("gone"), kMoment, &error).has_value());
  EXPECT_NE(error.find("brombel-20251222-051500.png"), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

}  // namespace
}  // namespace host
