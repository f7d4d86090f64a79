/*
 * Checks how a command line becomes an Options value or a one-line refusal, and what the usage,
 * version and refusal texts say. Most tests walk a table: each row's arguments go through parse(),
 * which lays them out as main() would receive them, and the outcome is held against the row.
 * Accepted rows are compared as text made by describe(), refused ones by pieces of the error, by
 * its whole text, or by the suggestion it ends in. The limits sit in the tables as pairs, the last
 * value taken and the first one refused, so a change to a limit has to move both.
 */
#include "hosts/core/config/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "hosts/core/config/version.h"
#include "hosts/core/run/start_time.h"

namespace host {
namespace {

// The argv built here points into the strings of `args`, so it is good only while the caller's
// vector lives and is not changed, which the const reference keeps true for the length of the
// call.
ParsedOptions parse(const std::vector<std::string>& args) {
  // Slot 0 is the program's name and is not read as an argument: the row with no arguments expects
  // plain defaults, not an "unexpected argument" for this word.
  std::vector<const char*> argv = {"brombel"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);  // as the kernel hands it over
  // The closing null is in the array but not in the count: for {"--scale", "2"} the vector holds
  // four pointers and argc is 3.
  return parse_options(static_cast<int>(argv.size() - 1), argv.data());
}

// Every field, so that a wrong value in any of them shows in the failure message.
std::string describe(const Options& o) {
  std::ostringstream out;
  // Works for any optional that can be streamed, paths and numbers alike. An unset field prints
  // "(none)", so that `--frames 0` (frames=0) and no --frames at all do not come out the same.
  auto opt = [&](const char* name, const auto& value) {
    out << name << "=";
    if (value.has_value()) {
      out << *value;
    } else {
      out << "(none)";
    }
    out << " ";
  };
  out << "help=" << o.help << " version=" << o.version << " headless=" << o.headless << " ";
  opt("play", o.play_path);
  opt("record", o.record_path);
  opt("dump", o.dump_path);
  opt("screenshot", o.screenshot_path);
  opt("gif", o.gif_path);
  opt("screenshot-dir", o.screenshot_dir);
  opt("time", o.time_s);
  opt("frames", o.frames);
  // These fields are plain values with a default, so they have no "(none)" form. The booleans
  // print as 0 or 1.
  out << "scale=" << o.scale << " fullscreen=" << o.fullscreen << " square=" << o.square_pixels
      << " renderer=" << (o.renderer == Renderer::kSdl ? "sdl" : "software")
      << " sensitivity=" << o.sensitivity_percent << " frame_stats=" << o.frame_stats;
  return out.str();
}

// A row states only how its result differs from a default Options. An option that also changed
// some other field describe() prints would therefore fail its row. `expect` is a plain function
// pointer, so the lambdas in the table cannot capture anything.
struct GoodCase {
  std::vector<std::string> args;
  void (*expect)(Options*);  // turns the defaults into what the arguments ask for
};

// Numeric rows sit on the very ends of their ranges: 1 and 16 for the scale, 1 and 1000 for the
// sensitivity, 0 and UINT64_MAX for the frames, INT64_MIN and kLatestStartTimeS for the time. The
// first values beyond them are in kBadCases.
const GoodCase kGoodCases[] = {
    {{}, [](Options*) {}},
    {{"--help"}, [](Options* o) { o->help = true; }},
    {{"-h"}, [](Options* o) { o->help = true; }},
    {{"--version"}, [](Options* o) { o->version = true; }},
    // --version answers even when the rest could not run.
    {{"--headless", "--version"},
     [](Options* o) {
       // `--headless` with nothing to end the run is refused when it stands alone, so this row
       // shows that the check gives way to --version. The headless flag is still recorded.
       o->version = true;
       o->headless = true;
     }},
    // --help shows the usage even when the rest could not run.
    {{"--headless", "--help"},
     [](Options* o) {
       o->help = true;
       o->headless = true;
     }},
    {{"--headless", "--frames", "10"},
     [](Options* o) {
       // A frame count is enough to let --headless stand, as is a session to play in the next row;
       // one of the two must be there.
       o->headless = true;
       o->frames = 10;
     }},
    {{"--headless", "--play", "run.demo"},
     [](Options* o) {
       o->headless = true;
       o->play_path = "run.demo";
     }},
    {{"--play=a.demo", "--record", "b.demo", "--dump", "d.raw", "--screenshot=s.png"},
     [](Options* o) {
       // Both spellings of a value, after '=' and as the next argument, are mixed in one line to
       // show that neither disturbs the options after it.
       o->play_path = "a.demo";
       o->record_path = "b.demo";
       o->dump_path = "d.raw";
       o->screenshot_path = "s.png";
     }},
    {{"--headless", "--play", "a.demo", "--gif", "run.gif"},
     [](Options* o) {
       o->headless = true;
       o->play_path = "a.demo";
       o->gif_path = "run.gif";
     }},
    {{"--gif=a.gif", "--gif", "b.gif"}, [](Options* o) { o->gif_path = "b.gif"; }},
    {{"--screenshot-dir", "shots"}, [](Options* o) { o->screenshot_dir = "shots"; }},
    // After '=' anything is the value, even what looks like an option or holds '='.
    {{"--record=--headless"}, [](Options* o) { o->record_path = "--headless"; }},
    {{"--dump=a=b"}, [](Options* o) { o->dump_path = "a=b"; }},
    {{"--play", "-"}, [](Options* o) { o->play_path = "-"; }},
    {{"--time", "-5"}, [](Options* o) { o->time_s = -5; }},
    {{"--time=0"}, [](Options* o) { o->time_s = 0; }},
    {{"--time", "-9223372036854775808"}, [](Options* o) { o->time_s = INT64_MIN; }},
    {{"--time", "9223353590110702098"}, [](Options* o) { o->time_s = kLatestStartTimeS; }},
    {{"--frames", "0"}, [](Options* o) { o->frames = 0; }},
    {{"--frames=18446744073709551615"}, [](Options* o) { o->frames = UINT64_MAX; }},
    {{"--scale", "1"}, [](Options* o) { o->scale = 1; }},
    {{"--scale=16"}, [](Options* o) { o->scale = 16; }},
    {{"--sensitivity", "1"}, [](Options* o) { o->sensitivity_percent = 1; }},
    {{"--sensitivity=1000"}, [](Options* o) { o->sensitivity_percent = 1000; }},
    {{"--renderer", "sdl"}, [](Options* o) { o->renderer = Renderer::kSdl; }},
    {{"--renderer=sdl", "--renderer", "software"},
     [](Options* o) { o->renderer = Renderer::kSoftware; }},
    {{"--frame-stats", "--play", "a.demo"},
     [](Options* o) {
       o->frame_stats = true;
       o->play_path = "a.demo";
     }},
    {{"--fullscreen", "--square-pixels"},
     [](Options* o) {
       o->fullscreen = true;
       o->square_pixels = true;
     }},
    // Repeated options: the last one counts.
    {{"--scale", "2", "--scale", "5", "--play", "x", "--play=y"},
     [](Options* o) {
       // The two spellings override each other too: `--play x` followed by `--play=y` leaves y,
       // just as the scales 2 and 5 leave 5.
       o->scale = 5;
       o->play_path = "y";
     }},
};

TEST(ParseOptionsTest, AcceptsGoodCommandLines) {
  for (const GoodCase& c : kGoodCases) {
    std::string line = testing::PrintToString(c.args);
    ParsedOptions parsed = parse(c.args);
    // Has to be an ASSERT: the options are dereferenced below, and a refused line has none.
    ASSERT_TRUE(parsed.options.has_value()) << line << ": " << parsed.error;
    Options expected;
    c.expect(&expected);
    // Comparing the described text needs no equality operator on Options, and a failure prints
    // both sides field by field.
    EXPECT_EQ(describe(*parsed.options), describe(expected)) << line;
  }
}

// The error is matched by pieces, so its wording can change as long as it still names the option
// and the reason.
struct BadCase {
  std::vector<std::string> args;
  std::vector<std::string> fragments;  // all must appear in the error
};

// The latest start follows from the clock: 2^64 us is 18446744073709 whole seconds, and INT64_MAX
// less that is 9223353590110702098, so ...099 is the first start refused. A value given as the
// next argument may begin with one dash (`--time -5` and `--play -` are accepted) but not with
// two: `--frames --5` is taken as a missing value. After '=' that rule does not apply, so
// `--frames=-x` gets as far as the number check.
const BadCase kBadCases[] = {
    {{"--speed", "3"}, {"unknown option", "--speed"}},
    {{"--speed=3"}, {"unknown option", "'--speed'"}},
    {{"-x"}, {"unknown option", "-x"}},
    {{"--Help"}, {"unknown option", "--Help"}},
    {{"--"}, {"unexpected argument", "'--'"}},
    {{"run.demo"}, {"unexpected argument", "run.demo"}},
    {{"--frames", "5", "extra"}, {"unexpected argument", "extra"}},
    {{"--play"}, {"--play", "needs a value", "FILE"}},
    {{"--frames", "5", "--time"}, {"--time", "needs a value", "SECONDS"}},
    {{"--record", "--headless", "--frames", "9"}, {"--record", "needs a value", "--headless"}},
    {{"--headless=yes", "--frames", "1"}, {"--headless", "takes no value"}},
    {{"--fullscreen="}, {"--fullscreen", "takes no value"}},
    {{"--frame-stats=1"}, {"--frame-stats", "takes no value"}},
    {{"--frame-stats", "yes"}, {"unexpected argument", "yes"}},
    {{"--version=1"}, {"--version", "takes no value"}},
    {{"--play="}, {"--play", "empty"}},
    {{"--gif="}, {"--gif", "empty"}},
    {{"--screenshot-dir="}, {"--screenshot-dir", "empty"}},
    {{"--gif"}, {"--gif", "needs a value", "FILE"}},
    {{"--time", "abc"}, {"--time", "not a decimal integer", "'abc'"}},
    {{"--time", "12x"}, {"--time", "not a decimal integer", "'12x'"}},
    {{"--time", "+5"}, {"--time", "not a decimal integer", "'+5'"}},
    {{"--time", " 5"}, {"--time", "not a decimal integer"}},
    {{"--time", "5 "}, {"--time", "not a decimal integer"}},
    {{"--time="}, {"--time", "not a decimal integer", "''"}},
    {{"--time", "9223372036854775808"}, {"--time", "9223372036854775808", "out of range"}},
    {{"--time", "-9223372036854775809"}, {"--time", "out of range"}},
    // The clock adds up to 2^64 us of run to the start: the latest start leaves room.
    {{"--time", "9223353590110702099"},
     {"--time", "out of range", "..9223353590110702098", "the clock would overflow"}},
    {{"--time", "9223372036854775807"}, {"--time", "out of range", "the clock would overflow"}},
    {{"--frames", "-1"}, {"--frames", "-1 is not a frame count", "0 to 18446744073709551615"}},
    {{"--frames", "-0"}, {"--frames", "-0 is not a frame count", "without a sign"}},
    {{"--frames", "-"}, {"--frames", "not a decimal integer", "'-'"}},
    {{"--frames", "--5"}, {"--frames", "needs a value"}},
    {{"--frames=-x"}, {"--frames", "not a decimal integer", "'-x'"}},
    {{"--frames", "18446744073709551616"}, {"--frames", "out of range"}},
    {{"--frames", "1e3"}, {"--frames", "not a decimal integer"}},
    {{"--scale", "0"}, {"--scale", "0 is out of range 1..16"}},
    {{"--scale", "17"}, {"--scale", "17 is out of range 1..16"}},
    {{"--scale", "99999999999"}, {"--scale", "out of range 1..16"}},
    {{"--scale", "2.5"}, {"--scale", "not a decimal integer"}},
    {{"--sensitivity", "0"}, {"--sensitivity", "out of range 1..1000"}},
    {{"--sensitivity=1001"}, {"--sensitivity", "out of range 1..1000"}},
    {{"--renderer", "opengl"}, {"--renderer", "'opengl'", "software", "sdl"}},
    {{"--renderer", "SDL"}, {"--renderer", "'SDL'"}},
    {{"--headless"}, {"--headless needs --play or --frames", "nothing could end the run"}},
    {{"--headless", "--record", "r.demo", "--time", "3"}, {"--headless needs --play or --frames"}},
    {{"--gif", "g.gif", "--gif-scale", "0"}, {"--gif-scale", "0 is out of range 1..8"}},
    {{"--gif", "g.gif", "--gif-scale", "9"}, {"--gif-scale", "9 is out of range 1..8"}},
    {{"--gif-scale", "2"}, {"--gif-scale needs --gif", "no GIF to make"}},
};

TEST(ParseOptionsTest, RefusesBadCommandLinesWithOneLineReason) {
  for (const BadCase& c : kBadCases) {
    std::string line = testing::PrintToString(c.args);
    ParsedOptions parsed = parse(c.args);
    EXPECT_FALSE(parsed.options.has_value()) << line;
    // refusal_text() puts its own line after the error, so a newline inside the error would break
    // the two-line shape.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << line << ": " << parsed.error;
    for (const std::string& fragment : c.fragments) {
      EXPECT_NE(parsed.error.find(fragment), std::string::npos)
          << line << ": error \"" << parsed.error << "\" lacks \"" << fragment << "\"";
    }
  }
}

// What the command line gave, as a refusal shows it: a terminal at the other end obeys
// none of it, and a page of junk is a line.
TEST(ParseOptionsTest, AValueEchoedInARefusalIsEscapedAndCut) {
  // Far longer than what is echoed. The cut falls after 40 characters, dashes and sign included:
  // "--" with 38 letters, "-" with 39 digits, or 40 digits alone, each followed by "...".
  const std::string long_name(3000, 'a');
  const std::string digits(100, '9');
  // Control bytes must come out as a backslash, an x and two hex digits: a carriage return as
  // \x0d, a bell as \x07. The rows reach the echo by different ways (a bad choice, a bad number,
  // one out of range, an unknown option, a stray argument, an option found where a value belongs),
  // since each of those messages quotes the input.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--renderer", "\x1b]0;TITLE\a\x1b[31m"},
       "--renderer: unknown renderer '\\x1b]0;TITLE\\x07\\x1b[31m' (expected software or sdl)"},
      {{"--scale", "\r5"}, "--scale: not a decimal integer: '\\x0d5'"},
      {{"--scale", digits}, "--scale: " + std::string(40, '9') + "... is out of range 1..16"},
      {{"--frames", "-" + digits},
       "--frames: -" + std::string(39, '9') +
           "... is not a frame count: counts are 0 to 18446744073709551615, without a sign"},
      {{"--" + long_name}, "unknown option '--" + std::string(38, 'a') + "...'"},
      {{"-\x1b[2J"}, "unknown option '-\\x1b[2J'"},
      {{"\x1b[2J"}, "unexpected argument '\\x1b[2J': brombel takes options only"},
      {{"--record", "--\x07"}, "--record needs a value (FILE), found the option '--\\x07'"},
  };
  for (const auto& [args, error] : cases) {
    SCOPED_TRACE(error);
    ParsedOptions parsed = parse(args);
    EXPECT_FALSE(parsed.options.has_value());
    // The whole text is compared, not fragments, because a raw byte left in beside its escaped
    // form would slip past a search.
    EXPECT_EQ(parsed.error, error);
  }
}

// Each option the program knows, with a value it accepts when it takes one.
struct KnownOption {
  const char* name;
  const char* value;  // null for a flag
};

// This list is kept by hand and not read from the parser, so the usage test covers an option only
// once it has a row here.
const KnownOption kKnownOptions[] = {
    {"--help", nullptr},
    {"--version", nullptr},
    {"--headless", nullptr},
    {"--play", "a"},
    {"--record", "a"},
    {"--time", "1"},
    {"--frames", "1"},
    {"--dump", "a"},
    {"--screenshot", "a"},
    {"--gif", "a"},
    {"--screenshot-dir", "a"},  // made by the first F12
    {"--scale", "2"},
    {"--fullscreen", nullptr},
    {"--square-pixels", nullptr},
    {"--renderer", "sdl"},
    {"--sensitivity", "50"},
    {"--frame-stats", nullptr},  // read by the window host only
};

TEST(UsageTextTest, NamesEveryOptionTheParserAccepts) {
  std::string usage = usage_text();
  for (const KnownOption& option : kKnownOptions) {
    std::vector<std::string> args = {option.name};
    if (option.value != nullptr) args.push_back(option.value);
    // The row for --frames then gives that option twice, which is fine because a repeat is allowed
    // and the last one counts.
    args.insert(args.end(), {"--frames", "1"});  // so that --headless may stand
    EXPECT_TRUE(parse(args).options.has_value()) << option.name << ": " << parse(args).error;
    // The two spaces in front ask for the name as an indented entry; a mention in running text
    // after a single space does not count.
    EXPECT_NE(usage.find(std::string("  ") + option.name), std::string::npos)
        << option.name << " is missing from the usage";
  }
}

// An unknown option near a real one names the real one; one far from all names none.
struct NearMissCase {
  std::vector<std::string> args;
  std::string suggestion;  // empty: no "did you mean"
};

// The allowance is the option's length without dashes, divided by three and rounded down: 10
// letters allow 3 slips, 8 allow 2, 4 allow 1. Swapped neighbours must count as one slip, or
// `--sacle` would be two away from the five-letter scale, which allows one. Beginnings and
// extensions are judged apart from that: `--full` lacks six letters of fullscreen and is still
// matched, while `--fr` is too short to suggest anything.
const NearMissCase kNearMissCases[] = {
    // One slip: a letter left out, doubled, wrong, or two swapped.
    {{"--fulscreen"}, "'--fullscreen'"},
    {{"--fullsscreen"}, "'--fullscreen'"},
    {{"--fullscreem"}, "'--fullscreen'"},
    {{"--sacle", "2"}, "'--scale'"},
    {{"--versoin"}, "'--version'"},
    {{"--square_pixels"}, "'--square-pixels'"},
    // Two slips in a long name are still near.
    {{"--scren-shot", "a.png"}, "'--screenshot'"},
    // Case is no slip at all.
    {{"--Help"}, "'--help'"},
    {{"--FULLSCREEN"}, "'--fullscreen'"},
    // A shortened name; where two options begin so, the nearer one.
    {{"--full"}, "'--fullscreen'"},
    {{"--sens", "50"}, "'--sensitivity'"},
    {{"--frame", "10"}, "'--frames'"},
    {{"--fra"}, "'--frames'"},
    // A name with something after it, also after '='.
    {{"--screenshots", "a.png"}, "'--screenshot'"},
    {{"--fullscreen-mode"}, "'--fullscreen'"},
    {{"--sacle=2"}, "'--scale'"},
    // One dash or none instead of two.
    {{"-fullscreen"}, "'--fullscreen'"},
    {{"-headless", "--frames", "1"}, "'--headless'"},
    {{"headless"}, "'--headless'"},
    {{"--gyf"}, "'--gif'"},
    {{"--dumb"}, "'--dump'"},
    // The edge of near: one slip for every three letters of the option is still near,
    // one more is not (fullscreen 3 of 10, screenshot-dir 4 of 14, dump 1 of 4).
    {{"--fxllxcrxen"}, "'--fullscreen'"},
    {{"--fxllxcrxxn"}, ""},
    {{"--scrxxnshxt-dxr", "x"}, "'--screenshot-dir'"},
    {{"--scrxxnshxx-dxr", "x"}, ""},
    {{"--sxnsxtxvity", "50"}, "'--sensitivity'"},
    {{"--sxnsxtxvxty", "50"}, ""},
    {{"--rxnderxr", "sdl"}, "'--renderer'"},
    {{"--rxndxrxr", "sdl"}, ""},
    {{"--dxmp", "d.bin"}, "'--dump'"},
    {{"--dxmx", "d.bin"}, ""},
    // Nothing near.
    {{"--speed", "3"}, ""},
    {{"--fr"}, ""},
    {{"-x"}, ""},
    {{"--xyz"}, ""},
    {{"run.demo"}, ""},
    {{"--"}, ""},
    {{"-"}, ""},
};

TEST(ParseOptionsTest, SuggestsTheNearestOptionForANearMiss) {
  for (const NearMissCase& c : kNearMissCases) {
    std::string line = testing::PrintToString(c.args);
    ParsedOptions parsed = parse(c.args);
    // Being near a real name never makes an argument accepted; the suggestion is only part of the
    // refusal.
    ASSERT_FALSE(parsed.options.has_value()) << line;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << line << ": " << parsed.error;
    if (c.suggestion.empty()) {
      EXPECT_EQ(parsed.error.find("did you mean"), std::string::npos)
          << line << ": " << parsed.error;
    } else {
      // The suggestion has to close the error, whichever message comes before it: `headless`
      // without dashes gets one as well as a misspelt option. A value after the wrong name, as in
      // `--sacle 2`, must not draw a complaint of its own.
      std::string wanted = "; did you mean " + c.suggestion + "?";
      EXPECT_TRUE(parsed.error.ends_with(wanted))
          << line << ": error \"" << parsed.error << "\" does not end in \"" << wanted << "\"";
    }
  }
}

// The error comes in without program name or newline, and refusal_text() adds both.
TEST(RefusalTextTest, IsTheErrorThenThePointerToHelp) {
  EXPECT_EQ(refusal_text("unknown option '--x'"),
            "brombel: unknown option '--x'\ntry 'brombel --help'\n");
}

TEST(VersionTextTest, IsTheProgramNameAndTheProjectVersion) {
  EXPECT_EQ(version_text(), "brombel " + std::string(kVersion) + "\n");
  // Three numbers, as project() takes them: a packager's tools read it so.
  std::string version(kVersion);
  // Only digits and dots may occur, with exactly two dots: 1.2.3 passes, while 1.2 or 1.2.3-rc1
  // fails.
  int dots = 0;
  for (char c : version) {
    if (c == '.') {
      ++dots;
    } else {
      EXPECT_TRUE(c >= '0' && c <= '9') << version;
    }
  }
  EXPECT_EQ(dots, 2) << version;
}

TEST(UsageTextTest, StartsWithTheVersionAndTheUsageLineAndListsTheControls) {
  std::string usage = usage_text();
  std::string version_line = version_text();
  // version_text() ends in a newline, which has to go before the text can be found inside a single
  // line of the usage.
  version_line.pop_back();
  // rfind with position 0 can match only at the start, so this is a "starts with" test; the first
  // line may go on after the version.
  EXPECT_EQ(usage.substr(0, usage.find('\n')).rfind(version_line, 0), 0u) << usage;
  EXPECT_NE(usage.find("\nUsage: brombel [OPTIONS]\n"), std::string::npos) << usage;
  // The words are looked for anywhere in the text, which leaves the order and layout of the
  // controls free.
  for (const char* control : {"mouse", "left button", "D ", "Esc", "credits", "Alt+Enter",
                              "Ctrl+F10", "F12", "screenshot"}) {
    EXPECT_NE(usage.find(control), std::string::npos) << control;
  }
}

TEST(UsageTextTest, FitsAnEightyColumnTerminal) {
  std::istringstream lines(usage_text());
  std::string line;
  int count = 0;
  // getline drops the newline, so the size is that of the visible line. It counts bytes, so a
  // character outside ASCII would take more than one of the 80.
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_LE(line.size(), 80u) << "line " << count << ": " << line;
  }
  // Checked apart from the loop, because getline returns a last line the same way with or without
  // its newline. Without it a shell prompt would land on the end of the usage.
  EXPECT_EQ(usage_text().back(), '\n');
}

}  // namespace
}  // namespace host
