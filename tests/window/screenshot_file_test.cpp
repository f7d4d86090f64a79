// F12's screenshot files: the folder they go to, their names, and what happens when
// the folder refuses them.
#include "hosts/window/screenshot_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "hosts/captures/picture.h"
#include "platform/machine.h"
#include "tests/support/hostile_folder.h"
#include "tests/support/run_program.h"

namespace host {
namespace {

// Saves the machine's screen to real files at one fixed moment, and works out which folder such
// files belong in. The fixture's tests pass this moment to save_screenshot instead of the clock's
// time, so the expected names can be written out in full. The later tests need no machine: they
// check how a pictures folder is read from the text of user-dirs.dirs, and how
// default_screenshot_dir chooses between that file, the environment and home. One fixture test
// joins the two halves, saving into a folder that came from such a file.
constexpr std::time_t kMoment = 1766380500;  // 2025-12-22 05:15:00 UTC

class ScreenshotFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The zone is pinned so that a name made from local time reads 051500 for kMoment wherever the
    // test runs; tzset() then makes the C library take up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    pc::reset_machine();
    pc::machine().video_mode = pc::kModeGraphics;
    // Offset 321 is row 1, column 1 of a screen 320 pixels wide (320 + 1), which gives the picture
    // one pixel set on purpose.
    pc::machine().vga_memory[321] = 4;
  }
  // gtest builds a new fixture for each test, so file names taken in one test do not shift the
  // numbers expected in another.
  test::TempDir dir_;
};

TEST_F(ScreenshotFileTest, NamesTheFileForTheMomentAndNeverReplacesOne) {
  std::string error;
  test::write_file(dir_.file("brombel-20251222-051500-2.png"), "someone else's");
  std::vector<std::string> saved;
  // All three saves fall in the same second. The first gets the plain name; the second finds -2
  // taken by the file above and moves on to -3; the third finds that taken as well and gets -4.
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
  // Comparing whole files works because the machine is left untouched between the three saves and
  // the writing of expected.png.
  for (const std::string& name : saved) {
    EXPECT_EQ(test::read_file(dir_.file(name)), test::read_file(dir_.file("expected.png"))) << name;
  }
}

TEST_F(ScreenshotFileTest, TheFolderIsMadeOnFirstUseAndAFileInTheWayGetsTheReason) {
  std::string error;
  // Neither Pictures nor Brombel exists yet, so both levels have to be made.
  std::string folder = dir_.file("Pictures/Brombel");
  std::optional<std::string> path = save_screenshot(pc::machine(), folder, kMoment, &error);
  ASSERT_TRUE(path.has_value()) << error;
  EXPECT_EQ(*path, folder + "/brombel-20251222-051500.png");
  EXPECT_TRUE(test::file_exists(*path));

  test::write_file(dir_.file("taken"), "not a folder");
  EXPECT_FALSE(save_screenshot(pc::machine(), dir_.file("taken"), kMoment, &error).has_value());
  EXPECT_NE(error.find(dir_.file("taken")), std::string::npos) << error;
  EXPECT_EQ(test::read_file(dir_.file("taken")), "not a folder");
}

// The pictures folder as user-dirs.dirs names it, shown escaped where saving fails.
TEST_F(ScreenshotFileTest, TheFolderUserDirsNamesIsShownEscaped) {
  const test::HostileFolder hostile(dir_, nullptr);
  test::write_file(dir_.file("user-dirs.dirs"),
                   "XDG_PICTURES_DIR=\"" + hostile.path + "/Pictures\"\n");
  // With a plain file called Pictures in the way, Brombel cannot be made below it, which forces
  // the error checked further down.
  test::write_file(hostile.path + "/Pictures", "not a folder");
  const std::string folder =
      default_screenshot_dir(dir_.path().c_str(), dir_.path().c_str(), nullptr, nullptr);
  // Stops here if user-dirs.dirs was not used: falling back to home would give Pictures/Brombel
  // directly under dir_, and the escaping would go untested.
  ASSERT_EQ(folder, hostile.path + "/Pictures/Brombel");
  std::string error;
  EXPECT_FALSE(save_screenshot(pc::machine(), folder, kMoment, &error).has_value());
  EXPECT_TRUE(error.starts_with("cannot make the folder '" + hostile.shown + "/Pictures/Brombel'"))
      << error;
  EXPECT_TRUE(test::obeys_no_order(error)) << error;
}

struct UserDirsCase {
  const char* name;
  const char* text;
  // nullopt where the text names no usable folder.
  std::optional<std::string> pictures;
};

TEST(PicturesFolderTest, UserDirsIsReadAsXdgUserDirReadsIt) {
  const std::string home = "/home/razo";
  const UserDirsCase cases[] = {
      {"as xdg-user-dirs-update writes it",
       "# This file is written by xdg-user-dirs-update\n"
       "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Pictures\"\n",
       "/home/razo/Pictures"},
      {"another language", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/razo/Bilder"},
      {"an absolute path", "XDG_PICTURES_DIR=\"/srv/photos\"\n", "/srv/photos"},
      {"braces", "XDG_PICTURES_DIR=\"${HOME}/Pictures\"\n", "/home/razo/Pictures"},
      {"home itself", "XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/razo"},
      {"unquoted", "XDG_PICTURES_DIR=$HOME/Pictures\n", "/home/razo/Pictures"},
      {"an escaped quote", "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n",
       "/home/razo/My \"Pics\""},
      {"indented, no last line end", "  XDG_PICTURES_DIR=\"$HOME/Pictures\"",
       "/home/razo/Pictures"},
      {"the last line counts", "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n",
       "/home/razo/B"},
      {"a bad last line leaves the one before",
       "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"Pictures\"\n", "/home/razo/A"},
      {"commented out", "# XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", std::nullopt},
      {"relative", "XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},
      {"another variable", "XDG_PICTURES_DIR=\"$PWD/Pictures\"\n", std::nullopt},
      {"a quote left open", "XDG_PICTURES_DIR=\"$HOME/Pictures\n", std::nullopt},
      {"another name that begins alike", "XDG_PICTURES_DIRS=\"/srv\"\n", std::nullopt},
      {"no such line", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", std::nullopt},
      {"an empty file", "", std::nullopt},
  };
  for (const UserDirsCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pictures_dir_in_user_dirs(c.text, home), c.pictures);
  }
  // Putting an empty home in for $HOME would leave "/Pictures", an absolute path at the root that
  // looks valid, so the answer has to be none.
  EXPECT_EQ(pictures_dir_in_user_dirs("XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""), std::nullopt)
      << "no home to put in";
}

TEST(PicturesFolderTest, TheGameFolderIsInTheUserDirsPicturesElseTheEnvironmentsElseHomes) {
  test::TempDir config;
  test::TempDir bare_config;  // no user-dirs.dirs
  test::write_file(config.file("user-dirs.dirs"), "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  const std::string home = "/home/razo";
  struct Case {
    const char* name;
    const char* home;
    const char* config_home;
    const char* pictures_env;
    // Empty where no folder can be named.
    std::string folder;
  };
  // The first row offers every source at once, so the file has to win over /env/pics; the rows
  // after it take sources away one by one. The trailing slash in "/env/pics/" must not be doubled
  // before Brombel, and the relative "pics" is passed over in favour of home.
  const Case cases[] = {
      {"the file's", home.c_str(), config.path().c_str(), "/env/pics", "/home/razo/Bilder/Brombel"},
      {"the environment's without the file", home.c_str(), bare_config.path().c_str(), "/env/pics/",
       "/env/pics/Brombel"},
      {"Pictures at home without either", home.c_str(), bare_config.path().c_str(), nullptr,
       "/home/razo/Pictures/Brombel"},
      {"a relative environment is none", home.c_str(), bare_config.path().c_str(), "pics",
       "/home/razo/Pictures/Brombel"},
      {"the environment's without a home", nullptr, nullptr, "/env/pics", "/env/pics/Brombel"},
      {"nowhere without a home", nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(default_screenshot_dir(c.home, c.config_home, c.pictures_env), c.folder);
  }
}

}  // namespace
}  // namespace host
