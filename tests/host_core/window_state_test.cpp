// The window's kept size: where it lives, what the file may say, what a bad one gets,
// and the scale in force deciding whether it counts.
#include "hosts/core/config/window_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/hostile_folder.h"
#include "tests/support/temp_files.h"

namespace host {
namespace {

// Drives the keeping of the window's size from both ends: text goes straight into
// parse_window_state, while keep_window_size and kept_window_size work on real files. The tests
// use this path only as the name a complaint begins with. The file tests each make their own
// temporary folder, write a size at one scale and ask for it back at the same scale or another. An
// absent size with an empty complaint means there is nothing to report; a faulty or unreadable
// file gives no size and a message naming the path.
constexpr const char* kPath = "/home/razo/.local/state/brombel/window";

struct ParseCase {
  const char* name;
  const char* text;
  // Bad rows leave this as {}, and the test never compares it for them.
  KeptWindow kept;        // when it is good
  const char* complaint;  // after "PATH"; "" for a good file
};

// The number after the path is the line at fault, counted from 1: 319x600 stands on the second
// line, so its complaint starts ":2:". A missing line has no number to give, and the empty file,
// which lacks both, is told only of the window. One bad line spoils the whole file: the unknown
// key row is refused although its window and scale are both good.
const ParseCase kParseCases[] = {
    {"as the game writes it", "window = 1000x700\nscale = 3\n", {{1000, 700}, 3}, ""},
    {"the other way round, no last line end", "scale = 2\nwindow = 700x500", {{700, 500}, 2}, ""},
    {"comments, blanks and CRLF",
     "# kept\r\n\r\n  window=1000x700  \r\nscale= 16\r\n",
     {{1000, 700}, 16},
     ""},
    {"the least window itself", "window = 320x200\nscale = 1\n", {{320, 200}, 1}, ""},
    {"a 1x1 window",
     "window = 1x1\nscale = 3\n",
     {},
     ":1: window: 1x1 is smaller than the least window, 320x200; opening the window at scale 2"},
    {"a pixel too narrow",
     "scale = 3\nwindow = 319x600\n",
     {},
     ":2: window: 319x600 is smaller than the least window, 320x200; opening the window at "
     "scale 2"},
    {"a pixel too low",
     "window = 900x199\nscale = 3\n",
     {},
     ":1: window: 900x199 is smaller than the least window, 320x200; opening the window at "
     "scale 2"},
    {"a side of no size",
     "window = 0x700\nscale = 3\n",
     {},
     ":1: window: 0x700 is smaller than the least window, 320x200; opening the window at "
     "scale 2"},
    {"past any desktop",
     "window = 16385x700\nscale = 3\n",
     {},
     ":1: window: 16385x700 is larger than 16384 a side; opening the window at scale 2"},
    {"blanks in the size",
     "window = 1000 x 700\nscale = 3\n",
     {},
     ":1: window: expected WIDTHxHEIGHT, found '1000 x 700'; opening the window at scale 2"},
    {"a negative side",
     "window = -1000x700\nscale = 3\n",
     {},
     ":1: window: -1000x700 is smaller than the least window, 320x200; opening the window at "
     "scale 2"},
    {"no height",
     "window = 1000x\nscale = 3\n",
     {},
     ":1: window: expected WIDTHxHEIGHT, found '1000x'; opening the window at scale 2"},
    {"a scale the command line refuses",
     "window = 1000x700\nscale = 17\n",
     {},
     ":2: scale: 17 is out of range 1..16; opening the window at scale 2"},
    {"an unknown key",
     "window = 1000x700\nscale = 3\nfullscreen = yes\n",
     {},
     ":3: unknown key 'fullscreen' (known: window, scale); opening the window at scale 2"},
    {"no equals sign",
     "window 1000x700\nscale = 3\n",
     {},
     ":1: expected key = value, found 'window 1000x700'; opening the window at scale 2"},
    {"no scale", "window = 1000x700\n", {}, ": no scale line; opening the window at scale 2"},
    {"no window", "scale = 3\n", {}, ": no window line; opening the window at scale 2"},
    {"empty", "", {}, ": no window line; opening the window at scale 2"},
};

TEST(WindowStateTest, AWholeGoodFileIsKeptAndAnyFaultPutsItAsideNamedWithTheScaleUsed) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.name);
    std::string complaint;
    // The 2 is the scale the complaint must name. The bad files that hold a valid scale say 3, so
    // a message that took its scale from the file would fail the comparison.
    std::optional<KeptWindow> kept = parse_window_state(c.text, kPath, 2, &complaint);
    // An empty expected complaint marks a row as a good file.
    if (*c.complaint == '\0') {
      ASSERT_TRUE(kept.has_value()) << complaint;
      EXPECT_EQ(kept->size, c.kept.size);
      EXPECT_EQ(kept->scale, c.kept.scale);
      EXPECT_EQ(complaint, "");
    } else {
      EXPECT_FALSE(kept.has_value());
      EXPECT_EQ(complaint, std::string(kPath) + c.complaint);
    }
  }
}

TEST(WindowStateTest, TheSizeCountsOnlyUnderTheScaleItWasKeptAt) {
  test::TempDir home;
  // Nothing here makes state/brombel, so the first keep has to create the folders itself.
  const std::string path = home.file("state/brombel/window");
  std::string error;
  ASSERT_TRUE(keep_window_size(path, {1000, 700}, 3, &error)) << error;
  EXPECT_EQ(test::read_file(path), window_state_text({{1000, 700}, 3}));
  // The window file must be alone in its folder: a keep may leave no helper file beside it.
  EXPECT_EQ(test::folder_entries(home.file("state/brombel")), std::vector<std::string>{"window"});
  struct Case {
    const char* name;
    int scale_now;
    std::optional<WindowSize> size;
  };
  // A size kept at 3 is passed over at 2 and at 4 alike, so the scales must be equal, not merely
  // large enough. A mismatch is no fault and leaves the complaint empty.
  const Case cases[] = {
      {"the same scale: the player's size", 3, WindowSize{1000, 700}},
      {"a scale changed since: the scale's own size", 2, std::nullopt},
      {"a bigger scale too", 4, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string complaint;
    EXPECT_EQ(kept_window_size(path, c.scale_now, &complaint), c.size);
    EXPECT_EQ(complaint, "");
  }
  // Resized again, at another scale: that one counts now.
  ASSERT_TRUE(keep_window_size(path, {500, 400}, 2, &error)) << error;
  std::string complaint;
  EXPECT_EQ(kept_window_size(path, 2, &complaint), (WindowSize{500, 400}));
  EXPECT_EQ(kept_window_size(path, 3, &complaint), std::nullopt);
  EXPECT_EQ(complaint, "");
}

TEST(WindowStateTest, ASizeUnderTheLeastIsKeptAsTheLeastSoTheNextStartTakesIt) {
  test::TempDir home;
  const std::string path = home.file("window");
  // Each side is limited by itself: 100x700 becomes 320x700 with its height untouched, and 20000
  // wide comes down to 16384. Without this, the reader would refuse the very file the game had
  // written.
  const std::pair<WindowSize, WindowSize> cases[] = {
      {{1, 1}, {320, 200}},
      {{100, 700}, {320, 700}},
      {{900, 150}, {900, 200}},
      {{20000, 700}, {16384, 700}},
  };
  for (const auto& [given, kept] : cases) {
    SCOPED_TRACE(std::to_string(given.w) + "x" + std::to_string(given.h));
    std::string error;
    ASSERT_TRUE(keep_window_size(path, given, 1, &error)) << error;
    std::string complaint;
    EXPECT_EQ(kept_window_size(path, 1, &complaint), kept);
    EXPECT_EQ(complaint, "");
  }
}

TEST(WindowStateTest, NoFileIsNoWordAndOneThatCannotBeReadOrWrittenIsNamed) {
  test::TempDir home;
  std::string complaint;
  // An empty path and a file that was never written both count as nothing kept, without a
  // complaint. Asking must not create the folder either.
  EXPECT_EQ(kept_window_size("", 3, &complaint), std::nullopt);
  EXPECT_EQ(kept_window_size(home.file("brombel/window"), 3, &complaint), std::nullopt);
  EXPECT_EQ(complaint, "");
  EXPECT_FALSE(test::file_exists(home.file("brombel")));

  test::write_file(home.file("file"), "");
  ASSERT_EQ(::mkdir(home.file("a-folder").c_str(), 0755), 0);
  test::write_file(home.file("big"), std::string(5000, '#'));
  // The first path runs through a plain file as if it were a folder, the second names a folder,
  // and the third holds 5000 bytes against a limit of 4096.
  const std::pair<std::string, const char*> unreadable[] = {
      {home.file("file/window"), "Not a directory"},
      {home.file("a-folder"), "is a folder, not a file"},
      {home.file("big"), "is larger than 4 KiB (5000 bytes)"},
  };
  for (const auto& [path, why] : unreadable) {
    SCOPED_TRACE(path);
    // The string is shared by all rows, so it is emptied lest an earlier row's message satisfy the
    // checks below.
    complaint.clear();
    EXPECT_EQ(kept_window_size(path, 3, &complaint), std::nullopt);
    EXPECT_NE(complaint.find(path), std::string::npos) << complaint;
    EXPECT_NE(complaint.find(why), std::string::npos) << complaint;
    EXPECT_TRUE(complaint.ends_with("; opening the window at scale 3")) << complaint;
  }

  std::string error;
  // The parent folder cannot be made, because "file" is already a plain file.
  EXPECT_FALSE(keep_window_size(home.file("file/brombel/window"), {1000, 700}, 3, &error));
  EXPECT_NE(error.find(home.file("file/brombel/window")), std::string::npos) << error;
}

// A kept file that its owner may not read (mode 000, say) was made so by the player: the
// next start could not read a size written into it, so it is left as it is, and the
// game says so once, where it would have kept the size. One its owner may read keeps
// its mode and takes the new size.
TEST(WindowStateTest, AFileItsOwnerMayNotReadIsLeftAsItIsAndNamed) {
  test::TempDir home;
  const std::string path = home.file("brombel/window");
  struct Case {
    mode_t mode;
    bool kept;
  };
  // Only the owner's read bit decides. Mode 0200 could be written but is refused; mode 0400 is not
  // writable, yet takes the new size.
  for (const Case& c : {Case{0000, false}, Case{0200, false}, Case{0400, true}, Case{0600, true}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode >> 6) + std::to_string((c.mode >> 3) & 7) +
                 std::to_string(c.mode & 7));
    std::string error;
    ::unlink(path.c_str());
    // Every round needs a new file, hence the unlink: the mode 000 file left by the first round
    // would make this keep fail in the second.
    ASSERT_TRUE(keep_window_size(path, {1000, 700}, 3, &error)) << error;
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    EXPECT_EQ(keep_window_size(path, {500, 400}, 2, &error), c.kept);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(test::read_file(path),
              window_state_text(c.kept ? KeptWindow{{500, 400}, 2} : KeptWindow{{1000, 700}, 3}));
    if (!c.kept) {
      // The same inode shows the refused file was not even replaced by an identical copy.
      EXPECT_EQ(after.st_ino, before.st_ino);
      char mode[8];
      // Three digits with leading zeros, so mode 0 is expected as "000".
      std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(c.mode));
      EXPECT_EQ(error, "the window's size is not kept: '" + path +
                           "' may not be read by its owner (mode " + mode + ")");
    }
    EXPECT_EQ(test::folder_entries(home.file("brombel")), std::vector<std::string>{"window"});
  }
}

// The environment's value that names the state folder, shown in every message about
// the file as any other name is: its terminal orders escaped.
TEST(WindowStateTest, TheFolderTheEnvironmentNamesIsShownEscaped) {
  test::TempDir home;
  const test::HostileFolder state(home, "XDG_STATE_HOME");
  // The path itself keeps the folder's raw name, since it must open the file; only messages use
  // the escaped form in `shown`.
  const std::string path = window_state_path();
  ASSERT_EQ(path, state.path + "/brombel/window");
  const std::string shown = state.shown + "/brombel/window";
  auto complaint_of_read = [&] {
    std::string complaint;
    kept_window_size(path, 3, &complaint);
    return complaint;
  };
  auto error_of_keep = [&] {
    std::string error;
    keep_window_size(path, {1000, 700}, 3, &error);
    return error;
  };
  // Gives back a function that fills whichever folder it is handed. The mode is set after the text
  // is written, so mode 0 cannot get in the way of the writing.
  auto file_saying = [](const char* text, mode_t mode = 0644) {
    return [text, mode](const std::string& folder) {
      std::filesystem::create_directories(folder);
      test::write_file(folder + "/window", text);
      ::chmod((folder + "/window").c_str(), mode);
    };
  };
  // The rows cover a complaint with a line number, one about the file as a whole, and a refused
  // keep, which words its message differently.
  test::expect_shown_escaped(
      state.path + "/brombel",
      {
          {"a bad line", file_saying("window = 1x1\nscale = 3\n"), complaint_of_read,
           shown + ":1: window: 1x1 is smaller"},
          {"a line missing", file_saying("window = 1000x700\n"), complaint_of_read,
           shown + ": no scale line"},
          {"a file that may not be read", file_saying("window = 1000x700\nscale = 3\n", 0),
           error_of_keep, "the window's size is not kept: '" + shown + "' may not be read"},
      });
}

TEST(WindowStateTest, AFileThatBeginsWithAByteOrderMarkIsReadAsWithout) {
  std::string complaint;
  // The three bytes of the UTF-8 mark touch the first key, so unless skipped they would be part of
  // its name. The literal works because 'w' is no hex digit and ends the \xBF escape.
  std::optional<KeptWindow> kept =
      parse_window_state("\xEF\xBB\xBFwindow = 1000x700\nscale = 3\n", kPath, 3, &complaint);
  ASSERT_TRUE(kept.has_value()) << complaint;
  EXPECT_EQ(kept->size, (WindowSize{1000, 700}));
}

}  // namespace
}  // namespace host
