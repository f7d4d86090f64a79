// Two paths that name one file, however they name it, are told apart from two files.
#include "hosts/core/files/same_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/temp_files.h"

namespace host {
namespace {

// The links are laid out first, then one table of path pairs is asked for its answer. No row
// depends on another, and nothing is made or removed between rows.
TEST(SameFile, TwoNamesOfOneFileAreOneFileThroughLinksAndHardLinks) {
  test::TempDir dir;
  test::write_file(dir.file("a.demo"), "brombel-demo 1\ntime 0\n");
  // Holds the same bytes as a.demo, so the row that pairs the two shows that equal contents do not
  // make one file.
  test::write_file(dir.file("other.demo"), "brombel-demo 1\ntime 0\n");
  // The target is relative, so it is looked up from the folder the link lies in, not from the
  // test's working directory.
  ASSERT_EQ(::symlink("a.demo", dir.file("link.demo").c_str()), 0);
  ASSERT_EQ(::symlink("link.demo", dir.file("link-to-link.demo").c_str()), 0);
  ASSERT_EQ(::link(dir.file("a.demo").c_str(), dir.file("hard.demo").c_str()), 0);
  // new.gif is never made, so following this link by opening it fails; its target has to be worked
  // out by name.
  ASSERT_EQ(::symlink("new.gif", dir.file("dangling.gif").c_str()), 0);
  // The rows that go through sub/.. need this folder: the system cannot resolve ".." past a folder
  // that does not exist.
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
  const std::string a = dir.file("a.demo");
  struct Case {
    std::string first;
    std::string second;
    bool same;
  };
  const Case cases[] = {
      {a, a, true},
      {a, dir.path() + "/./sub/../a.demo", true},
      {a, dir.file("link.demo"), true},
      {a, dir.file("link-to-link.demo"), true},
      {a, dir.file("hard.demo"), true},
      {a, dir.file("other.demo"), false},
      // Files not made yet: their folder, links followed, and their name.
      {dir.file("new.gif"), dir.file("sub/../new.gif"), true},
      {dir.file("new.gif"), dir.file("dangling.gif"), true},
      {dir.file("new.gif"), dir.file("new.png"), false},
      {dir.file("new.gif"), dir.file("sub/new.gif"), false},
      {a, dir.file("new.gif"), false},
      // Whatever goes into /dev/null is gone: two outputs there spoil nothing.
      {"/dev/null", "/dev/null", false},
  };
  // Each pair is asked both ways round, so an answer that hangs on which path comes first fails
  // here.
  for (const Case& c : cases) {
    EXPECT_EQ(same_file(c.first, c.second), c.same) << c.first << " / " << c.second;
    EXPECT_EQ(same_file(c.second, c.first), c.same) << c.second << " / " << c.first;
  }
}

TEST(SameFile, ARunThatWouldWriteWhatItReadsIsRefusedNamingBothOptions) {
  test::TempDir dir;
  test::write_file(dir.file("a.demo"), "brombel-demo 1\ntime 0\n");
  ASSERT_EQ(::symlink("a.demo", dir.file("link.demo").c_str()), 0);
  std::string error;
  EXPECT_TRUE(check_distinct({{"--play", dir.file("a.demo")},
                              {"--record", dir.file("b.demo")},
                              {"--dump", "/dev/null"},
                              {"--gif", "/dev/null"}},
                             &error))
      << error;
  // The clash is between the first and the third entry, with a harmless one between them, so
  // comparing neighbours alone would miss it.
  EXPECT_FALSE(check_distinct({{"--play", dir.file("a.demo")},
                               {"--gif", dir.file("x.gif")},
                               {"--record", dir.file("link.demo")}},
                              &error));
  // The paths appear as they were given, link.demo and not the a.demo it leads to, in the order of
  // the list.
  EXPECT_EQ(error, "--play '" + dir.file("a.demo") + "' and --record '" + dir.file("link.demo") +
                       "' name the same file; each needs a file of its own");
}

}  // namespace
}  // namespace host
