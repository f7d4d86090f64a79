// Bytes from files and the command line as messages show them: nothing a terminal
// obeys gets through, a name in any language reads as written, junk is cut short.
#include "hosts/core/files/quoted.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

struct Case {
  const char* name;
  std::string text;
  std::string shown;  // what escaped() gives
};

using namespace std::string_literals;

TEST(QuotedTest, ControlBytesAndBrokenUtf8AreEscapedAndEverythingElseIsItself) {
  const Case cases[] = {
      {"plain", "scale", "scale"},
      {"empty", "", ""},
      {"spaces and punctuation", "a = 'b' \"c\"", "a = 'b' \"c\""},
      {"a terminal's title, bell and colour", "\x1b]0;TITLE\a\x1b[31mred",
       "\\x1b]0;TITLE\\x07\\x1b[31mred"},
      {"a NUL", "ab\0cd"s, "ab\\x00cd"},
      {"a carriage return and a tab", "a\rb\tc", "a\\x0db\\x09c"},
      {"DEL", "a\x7f", "a\\x7f"},
      {"a backslash", "C:\\x1b", "C:\\\\x1b"},
      {"two-byte UTF-8", "Bilder \xc3\xa4", "Bilder \xc3\xa4"},
      {"three-byte UTF-8", "\xe2\x82\xac 5", "\xe2\x82\xac 5"},
      {"four-byte UTF-8", "\xf0\x9f\x9a\x80", "\xf0\x9f\x9a\x80"},
      {"a C1 control: the 8-bit CSI",
       "\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m"},
      {"the last C1 control and the first after", "\xc2\x9f\xc2\xa0", "\\xc2\\x9f\xc2\xa0"},
      {"a stray byte", "a\xff", "a\\xff"},
      {"a lone continuation byte", "\x80x", "\\x80x"},
      {"an overlong form", "\xc0\xaf", "\\xc0\\xaf"},
      {"an overlong three-byte form", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"a character cut short", "\xe2\x82", "\\xe2\\x82"},
      {"a lead byte before a control", "\xc3\x1b", "\\xc3\\x1b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(escaped(c.text), c.shown);
    EXPECT_EQ(quote(c.text), "'" + c.shown + "'");
  }
}

TEST(QuotedTest, LongTextIsCutAfterTheLimitAndNeverInsideACharacter) {
  const std::string forty(40, 'a');
  const Case cases[] = {
      {"at the limit", forty, forty},
      {"one past", forty + "b", forty + "..."},
      {"thirty kilobytes", std::string(30000, 'x'), std::string(40, 'x') + "..."},
      // The limit counts the input, so a line of escapes is cut where a line of text is.
      {"escapes", std::string(41, '\x1b'),
       [] {
         std::string shown;
         for (int i = 0; i < 40; ++i) shown += "\\x1b";
         return shown + "...";
       }()},
      {"a character across the limit", std::string(39, 'a') + "\xc3\xa4",
       std::string(39, 'a') + "..."},
      {"a character that ends at the limit", std::string(38, 'a') + "\xc3\xa4",
       std::string(38, 'a') + "\xc3\xa4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(escaped(c.text), c.shown);
  }
  EXPECT_EQ(escaped("abcdef", 3), "abc...");
  // A path is shown whole, however long, and still escaped.
  const std::string path = "/home/" + std::string(300, 'p') + "/\x1b[2J";
  EXPECT_EQ(escaped(path, kWhole), "/home/" + std::string(300, 'p') + "/\\x1b[2J");
}

}  // namespace
}  // namespace host
