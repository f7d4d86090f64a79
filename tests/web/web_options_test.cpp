// The page's address as options: the parameters the option table marks for the page,
// read as the command line reads their options, and any other refused by its name.
#include "hosts/web/web_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/core/config/option_table.h"

namespace host {
namespace {

// The module's argv as the page makes it: each parameter's name, then its value.
ParsedOptions page(const std::vector<std::string>& pairs) {
  std::vector<const char*> argv = {"brombel"};
  for (const std::string& arg : pairs) argv.push_back(arg.c_str());
  return page_options(static_cast<int>(argv.size()), argv.data());
}

TEST(PageOptions, TheParametersTheTableMarksAreTheirOptions) {
  ParsedOptions parsed =
      page({"demo", "showcase.demo", "frames", "350", "time", "-5", "record", "1"});
  ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
  EXPECT_EQ(parsed.options->play_path, "showcase.demo");
  EXPECT_EQ(parsed.options->frames, 350u);
  EXPECT_EQ(parsed.options->time_s, -5);
  EXPECT_EQ(parsed.options->record_path, "page.demo");
  // As on the command line, the last of two counts.
  EXPECT_EQ(page({"frames", "1", "frames", "2"}).options->frames, 2u);
  // No parameter at all: a game with live input, recorded all the same, so that it
  // can be saved or shared.
  EXPECT_FALSE(page({}).options->play_path.has_value());
  EXPECT_EQ(page({}).options->record_path, "page.demo");
  EXPECT_EQ(page({"demo", "showcase.demo"}).options->record_path, "page.demo");
}

TEST(PageOptions, EveryOtherParameterIsRefusedInOneLineNamingIt) {
  const struct {
    std::vector<std::string> pairs;
    std::vector<std::string> fragments;  // all in the message
  } cases[] = {
      {{"foo", "1"}, {"'foo'", "does not know", "the page takes demo, record, time, frames"}},
      // The program's options that a page cannot do: files to write, a window to size.
      {{"dump", "x"}, {"'dump'", "the page does not take", "demo, record, time, frames"}},
      {{"headless", ""}, {"'headless'", "does not take"}},
      {{"gif", "a.gif"}, {"'gif'"}},
      {{"scale", "2"}, {"'scale'"}},
      {{"help", ""}, {"'help'"}},
      // The page's name for --play is demo; the option's own name is not the page's.
      {{"play", "a.demo"}, {"'play'", "does not take"}},
      // One bad parameter among good ones.
      {{"frames", "10", "Frames", "10"}, {"'Frames'", "does not know"}},
      // The values, with the command line's checks, named as the address names them.
      {{"frames", "many"}, {"frames: not a decimal integer: 'many'"}},
      {{"frames", "-1"}, {"frames: -1 is not a frame count"}},
      {{"time", "9223372036854775807"}, {"time: 9223372036854775807 is out of range"}},
      {{"demo", ""}, {"demo: the file name is empty"}},
      {{"record", "0"}, {"record: expected 1, found '0'"}},
      {{"record", "yes"}, {"record: expected 1, found 'yes'"}},
      // An address may hold any byte (%0A, %1B, %7F); the message echoes each escaped.
      {{"a\nb", "1"}, {"'a\\x0ab'"}},
      {{"a\177b", "1"}, {"'a\\x7fb'"}},
      {{"dump\x1b]0;PWNED\a", "x"}, {"'dump\\x1b]0;PWNED\\x07'"}},
      {{"record", "1\x7f"}, {"found '1\\x7f'"}},
      {{"frames", "\x1b[31m"}, {"'\\x1b[31m'"}},
      {{"demo", "a\x7f.demo", "frames", "x\x7f"}, {"frames: not a decimal integer: 'x\\x7f'"}},
      // A name without its value is not what the page hands over.
      {{"frames"}, {"without its value"}},
  };
  for (const auto& c : cases) {
    std::string line = testing::PrintToString(c.pairs);
    ParsedOptions parsed = page(c.pairs);
    EXPECT_FALSE(parsed.options.has_value()) << line;
    for (const char byte : parsed.error) {
      EXPECT_FALSE(static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f)
          << line << ": \"" << parsed.error << "\" holds a control byte";
    }
    for (const std::string& fragment : c.fragments) {
      EXPECT_NE(parsed.error.find(fragment), std::string::npos)
          << line << ": \"" << parsed.error << "\" lacks \"" << fragment << "\"";
    }
  }
}

// What the page takes is what the table marks, and nothing it does not.
TEST(PageOptions, ThePageTakesExactlyTheRowsMarkedForIt) {
  for (const OptionRow& row : option_table()) {
    std::string name(page_parameter_name(row));
    std::string value = !row.page_switch_value.empty() ? "1" : row.value.empty() ? "" : "1";
    ParsedOptions parsed = page({name, value});
    if ((row.sources & kFromPage) != 0) {
      EXPECT_TRUE(parsed.options.has_value()) << name << ": " << parsed.error;
    } else {
      EXPECT_FALSE(parsed.options.has_value()) << name;
      EXPECT_NE(parsed.error.find("'" + name + "'"), std::string::npos) << parsed.error;
    }
  }
}

}  // namespace
}  // namespace host
