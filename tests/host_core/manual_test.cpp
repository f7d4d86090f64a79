// The manual page's lists, made from the tables, and the page they are filled into.
#include "hosts/core/config/manual.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

// Each kind of option gets the heading man-pages(7) gives it: the option in bold, a
// value to replace in italics, a choice's words in bold between plain bars.
TEST(Manual, EachOptionsHeadingIsSetAsItsKindIs) {
  std::string options = manual_options();
  for (const char* heading : {
           ".TP\n.BR \\-\\-help \", \" \\-h\nShow the usage",           // a flag with an alias
           ".TP\n.B \\-\\-headless\nRun without a window",              // a flag
           ".TP\n.BI \\-\\-play \" FILE\"\nPlay the recorded session",  // a value
           ".TP\n.BI \\-\\-screenshot\\-dir \" DIR\"\n",                // dashes as minus signs
           ".TP\n.BR \\-\\-renderer \" \" software | sdl\n",            // a choice
           // A shown range, with the default, after the row's text.
           "in multiples of 320\\~\\(mu\\~240, 1 to 16 (3).\n",
       }) {
    EXPECT_NE(options.find(heading), std::string::npos) << heading << "\nin\n" << options;
  }
}

TEST(Manual, TheSettingsKeysAreASentencesList) {
  EXPECT_EQ(manual_settings_keys(),
            ".BR scale \", \" fullscreen \", \" square\\-pixels \", \" renderer\nand\n"
            ".B sensitivity\n");
}

TEST(Manual, EachListGoesInAtItsCommentLineExactlyOnce) {
  const std::string page =
      ".SH OPTIONS\n.\\\" [the option table]\n.SH CONTROLS\n.\\\" [the controls table]\n"
      ".SH FILES\nfor\n.\\\" [the settings keys]\n(as their options take them)\n";
  std::string error;
  std::optional<std::string> filled = fill_manual(page, &error);
  ASSERT_TRUE(filled.has_value()) << error;
  EXPECT_EQ(*filled, ".SH OPTIONS\n" + manual_options() + ".SH CONTROLS\n" + manual_controls() +
                         ".SH FILES\nfor\n" + manual_settings_keys() +
                         "(as their options take them)\n");

  const struct {
    std::string page;
    const char* error;
  } bad[] = {
      {".SH OPTIONS\n.\\\" [the controls table]\n.\\\" [the settings keys]\n",
       "the line '.\\\" [the option table]' is there 0 times, not once"},
      {page + ".\\\" [the controls table]\n",
       "the line '.\\\" [the controls table]' is there 2 times, not once"},
      // Only a line of its own is the place: not one with more on it.
      {".\\\" [the option table] \n.\\\" [the controls table]\n.\\\" [the settings keys]\n",
       "the line '.\\\" [the option table]' is there 0 times, not once"},
  };
  for (const auto& c : bad) {
    EXPECT_FALSE(fill_manual(c.page, &error).has_value()) << c.page;
    EXPECT_EQ(error, c.error) << c.page;
  }
}

}  // namespace
}  // namespace host
