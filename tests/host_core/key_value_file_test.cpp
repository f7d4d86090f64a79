// The game's own small files (the settings, the window's state): their folder from the
// environment, their lines, and their writing whole with the folder made first.
#include "hosts/core/config/key_value_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hosts/core/config/settings.h"
#include "hosts/core/config/window_state.h"
#include "tests/support/hostile_folder.h"
#include "tests/support/temp_files.h"

namespace host {
namespace {

// The settings' folder and the state's, each by the base directory rules: the
// environment's, else one under HOME; a relative one is none.
struct FolderCase {
  // Null stands for an unset variable. The same value is tried as the base for both the settings
  // and the state.
  const char* from_environment;
  const char* home;
  // The two expectations differ only where HOME is the fallback, since each kind of folder then
  // has its own place under it.
  const char* config_folder;
  const char* state_folder;
};

// A relative path from the environment is passed over as if unset, so the third fallback case ends
// under HOME; a relative HOME is not used either.
TEST(KeyValueFileTest, TheFolderIsTheEnvironmentsElseOneUnderHomeAbsoluteOnly) {
  const FolderCase cases[] = {
      {"/x/folder", "/home/razo", "/x/folder", "/x/folder"},
      {nullptr, "/home/razo", "/home/razo/.config", "/home/razo/.local/state"},
      {"", "/home/razo", "/home/razo/.config", "/home/razo/.local/state"},
      {"relative/folder", "/home/razo", "/home/razo/.config", "/home/razo/.local/state"},
      {nullptr, nullptr, "", ""},
      {nullptr, "relative", "", ""},
  };
  for (const FolderCase& c : cases) {
    // Null is replaced before the text is built, because a std::string must not be made from a
    // null pointer.
    SCOPED_TRACE(std::string(c.from_environment ? c.from_environment : "(unset)") + " " +
                 (c.home ? c.home : "(unset)"));
    EXPECT_EQ(config_home(c.from_environment, c.home), c.config_folder);
    EXPECT_EQ(state_home(c.from_environment, c.home), c.state_folder);
  }
}

// A line as the reader gives it: "NUMBER key|value" or "NUMBER key" without '='.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  for_each_key_value(text, [&](const KeyValueLine& line) {
    // The number counts the lines of the text, not the calls: blanks and comments are skipped but
    // still counted, so in the first case the second line reported is number 4.
    std::string shown = std::to_string(line.number) + " " + std::string(line.key);
    // The bar tells a line with an equals sign and no value, shown as "2 scale|", from one with no
    // equals sign at all, shown as "1 scale 3".
    if (line.has_equals) shown += "|" + std::string(line.value);
    lines.push_back(shown);
    // Returning true asks for the next line; false would end the read.
    return true;
  });
  return lines;
}

struct LinesCase {
  const char* name;
  const char* text;
  std::vector<std::string> lines;
};

TEST(KeyValueFileTest, EachLineIsTrimmedAndBlanksAndCommentsSayNothing) {
  // A hex escape takes in every hex digit after it, so text placed right after \xBF in the same
  // literal must not begin with 0 to 9 or a to f. The mark is dropped only at the start of the
  // text, and before the comment check: otherwise "# kept" would come out as a key.
  const LinesCase cases[] = {
      {"as the game writes it",
       "# a comment\nscale = 3\n\nwindow = 1000x700\n",
       {"2 scale|3", "4 window|1000x700"}},
      {"blanks, tabs and CRLF", "  \t\r\n\tscale=3 \r\n  # indented comment\r\n", {"2 scale|3"}},
      {"no last line end", "scale = 3", {"1 scale|3"}},
      {"no equals sign", "  scale 3  \n", {"1 scale 3"}},
      {"no key, no value", "= 3\nscale =\n", {"1 |3", "2 scale|"}},
      {"the first equals sign splits", "a = b = c\n", {"1 a|b = c"}},
      {"a byte order mark first", "\xEF\xBB\xBFscale = 3\n", {"1 scale|3"}},
      {"a byte order mark before a comment", "\xEF\xBB\xBF# kept\nscale = 3\n", {"2 scale|3"}},
      {"a byte order mark later is the line's",
       "scale = 3\n\xEF\xBB\xBFwindow = 9\n",
       {"1 scale|3", "2 \xEF\xBB\xBFwindow|9"}},
      {"empty", "", {}},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lines_of(c.text), c.lines);
  }
}

// The refused line has already been handed over when the caller says no, so 1 and 2 are seen and 3
// is not.
TEST(KeyValueFileTest, TheReadStopsAtTheLineTheCallerRefuses) {
  std::vector<int> seen;
  for_each_key_value("a = 1\nb = 2\nc = 3\n", [&](const KeyValueLine& line) {
    seen.push_back(line.number);
    return line.key != "b";
  });
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

// The first write has to make both state and brombel; the second finds them there and replaces the
// old text. The listing at the end shows that neither write left another file beside the real one.
TEST(KeyValueFileTest, TheFileIsWrittenWholeWithItsFolderMadeFirst) {
  test::TempDir home;
  const std::string path = home.file("state/brombel/window");
  std::string error;
  ASSERT_TRUE(write_with_folder(path, "scale = 3\n", &error)) << error;
  EXPECT_EQ(test::read_file(path), "scale = 3\n");
  ASSERT_TRUE(write_with_folder(path, "scale = 2\n", &error)) << error;
  EXPECT_EQ(test::read_file(path), "scale = 2\n");
  EXPECT_EQ(test::folder_entries(home.file("state/brombel")), std::vector<std::string>{"window"});
}

// The file's path comes from the environment; a folder named there reaches a message
// only escaped.
TEST(KeyValueFileTest, TheFolderTheEnvironmentNamesIsShownEscaped) {
  test::TempDir home;
  const test::HostileFolder config(home, "XDG_CONFIG_HOME");
  const std::string path = game_file_path("XDG_CONFIG_HOME", ".config", "brombel.conf");
  // The messages below are built on this path, so the test ends here if the variable did not lead
  // to it.
  ASSERT_EQ(path, config.path + "/brombel/brombel.conf");
  const std::string shown = config.shown + "/brombel/brombel.conf";
  // The result is ignored because only the message matters here. Each call starts with a fresh
  // string, so one case cannot pass on the text of another.
  auto error_of_write = [&] {
    std::string error;
    write_with_folder(path, "scale = 3\n", &error);
    return error;
  };
  KeyValueLine third;
  // Only the number is set, as the place is made of the path and the line number: the path, then
  // ":3: ".
  third.number = 3;
  // The first case puts a dangling link where the folder should go, so the name is taken yet leads
  // to no folder, and the failure comes before any file is written.
  test::expect_shown_escaped(
      config.path + "/brombel",
      {
          {"a folder that cannot be made",
           [](const std::string& folder) { std::filesystem::create_symlink("gone", folder); },
           error_of_write, "cannot make the folder for '" + shown + "': "},
          {"a folder where the file goes",
           [](const std::string& folder) {
             // This makes the parent folder as well, so making the folder succeeds and the error
             // comes from the write itself.
             std::filesystem::create_directories(folder + "/brombel.conf");
           },
           error_of_write, "cannot write '" + shown + "': Is a directory"},
          {"a line's place", [](const std::string&) {}, [&] { return where(path, third); },
           shown + ":3: "},
      });
}

}  // namespace
}  // namespace host
