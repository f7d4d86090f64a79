// The window's kept size: where it lives, what the file may say, what a bad one gets,
// and the scale in force deciding whether it counts.
#include "hosts/core/config/window_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/temp_files.h"

namespace host {
namespace {

// The parse cases hand the text over directly, so this path serves only as the prefix a complaint
// must carry.
constexpr const char* kPath = "/home/razo/.local/state/brombel/window";

// One text for parse_window_state with the result it must give. A faulty row leaves `kept` as {},
// which is not compared.
struct ParseCase {
  const char* name;
  const char* text;
  KeptWindow kept;        // when it is good
  const char* complaint;  // after "PATH"; "" for a good file
};

// A fault on a line carries that line's number: 319x600 comes after the scale line, so it is
// reported at :2:. A missing line has no number to give, and the empty text shows that the window
// line is missed before the scale line. The scale named at the end is the 2 passed to the parser,
// not the 3 written in most of these texts.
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
    std::optional<KeptWindow> kept = parse_window_state(c.text, kPath, 2, &complaint);
    if (*c.complaint == '\0') {
      // Stops here on an empty result, since the next two lines dereference it.
      ASSERT_TRUE(kept.has_value()) << complaint;
      EXPECT_EQ(kept->size, c.kept.size);
      EXPECT_EQ(kept->scale, c.kept.scale);
      EXPECT_EQ(complaint, "");
    } else {
      EXPECT_FALSE(kept.has_value());
      // The whole message is compared, so a change of wording in the parser has to be made in the
      // table too.
      EXPECT_EQ(complaint, std::string(kPath) + c.complaint);
    }
  }
}

TEST(WindowStateTest, TheSizeCountsOnlyUnderTheScaleItWasKeptAt) {
  test::TempDir home;
  // The test makes neither folder on this path, so keep_window_size has to create both before it
  // can write.
  const std::string path = home.file("state/brombel/window");
  std::string error;
  ASSERT_TRUE(keep_window_size(path, {1000, 700}, 3, &error)) << error;
  EXPECT_EQ(test::read_file(path), window_state_text({{1000, 700}, 3}));
  // The file must be alone in its folder: anything else left behind by the write fails here.
  EXPECT_EQ(test::folder_entries(home.file("state/brombel")), std::vector<std::string>{"window"});
  struct Case {
    const char* name;
    int scale_now;
    std::optional<WindowSize> size;
  };
  // A file kept at scale 3 gives its 1000x700 at scale 3 only. At 2 or 4 the result is empty
  // without a complaint, because a good file for another scale is no fault.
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
  // The second write replaced the first, so scale 3 no longer gets 1000x700: the file holds one
  // size, not one for each scale.
  EXPECT_EQ(kept_window_size(path, 3, &complaint), std::nullopt);
  EXPECT_EQ(complaint, "");
}

TEST(WindowStateTest, ASizeUnderTheLeastIsKeptAsTheLeastSoTheNextStartTakesIt) {
  test::TempDir home;
  const std::string path = home.file("window");
  // Each side is clamped by itself, at both ends: 100x700 becomes 320x700 with the height
  // untouched, and 20000x700 becomes 16384x700. The parser refuses sizes outside these limits, so
  // one written as given would be put aside at the next start.
  const std::pair<WindowSize, WindowSize> cases[] = {
      {{1, 1}, {320, 200}},
      {{100, 700}, {320, 700}},
      {{900, 150}, {900, 200}},
      {{20000, 700}, {16384, 700}},
  };
  // All rounds share one path, so each write also has to replace the file of the round before.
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
  // An empty path and a missing file both mean that nothing was kept: no size, and the complaint
  // stays empty.
  EXPECT_EQ(kept_window_size("", 3, &complaint), std::nullopt);
  EXPECT_EQ(kept_window_size(home.file("brombel/window"), 3, &complaint), std::nullopt);
  EXPECT_EQ(complaint, "");
  // Looking for the file must not create the folder it would be in.
  EXPECT_FALSE(test::file_exists(home.file("brombel")));

  // A plain file standing where a folder is needed makes both the read of file/window and the
  // later write below file/brombel fail.
  test::write_file(home.file("file"), "");
  ASSERT_EQ(::mkdir(home.file("a-folder").c_str(), 0755), 0);
  // 5000 bytes are past the 4096 allowed. The text is one long comment line, so without the limit
  // the complaint would be about a missing window line instead.
  test::write_file(home.file("big"), std::string(5000, '#'));
  const std::pair<std::string, const char*> unreadable[] = {
      {home.file("file/window"), "Not a directory"},
      {home.file("a-folder"), "is a folder, not a file"},
      {home.file("big"), "is larger than 4 KiB (5000 bytes)"},
  };
  for (const auto& [path, why] : unreadable) {
    SCOPED_TRACE(path);
    // The complaint is shared by the rounds, so it is emptied to keep one round's message out of
    // the next round's checks.
    complaint.clear();
    EXPECT_EQ(kept_window_size(path, 3, &complaint), std::nullopt);
    // Only the path, the reason and the ending are pinned, so the words between them may change.
    EXPECT_NE(complaint.find(path), std::string::npos) << complaint;
    EXPECT_NE(complaint.find(why), std::string::npos) << complaint;
    EXPECT_TRUE(complaint.ends_with("; opening the window at scale 3")) << complaint;
  }

  std::string error;
  // The folder cannot be made below a plain file, so the write returns false and the error names
  // the full path that was asked for.
  EXPECT_FALSE(keep_window_size(home.file("file/brombel/window"), {1000, 700}, 3, &error));
  EXPECT_NE(error.find(home.file("file/brombel/window")), std::string::npos) << error;
}

// The two environment values as state_home takes them, null for an unset variable, and the folder
// expected from them.
struct HomeCase {
  const char* xdg_state_home;
  const char* home;
  const char* folder;
};

TEST(WindowStateTest, TheStateFolderIsXdgStateHomeElseHomeDotLocalStateAbsoluteOnly) {
  // An XDG value that is unset, empty or relative falls back to the home folder. With no absolute
  // home either, the result is an empty string rather than a path relative to the working
  // directory.
  const HomeCase cases[] = {
      {"/x/state", "/home/razo", "/x/state"},
      {nullptr, "/home/razo", "/home/razo/.local/state"},
      {"", "/home/razo", "/home/razo/.local/state"},
      {"relative/state", "/home/razo", "/home/razo/.local/state"},
      {nullptr, nullptr, ""},
      {nullptr, "relative", ""},
  };
  for (const HomeCase& c : cases) {
    // Building a std::string from a null pointer is undefined, so unset values get a word of their
    // own in the trace.
    SCOPED_TRACE(std::string(c.xdg_state_home ? c.xdg_state_home : "(unset)") + " " +
                 (c.home ? c.home : "(unset)"));
    EXPECT_EQ(state_home(c.xdg_state_home, c.home), c.folder);
  }
}

}  // namespace
}  // namespace host
