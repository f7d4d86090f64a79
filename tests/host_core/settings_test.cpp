// The settings file: what each line may say, what a bad one gets, the file written once
// and never again, and the command line over it all.
#include "hosts/core/config/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/hostile_folder.h"
#include "tests/support/temp_files.h"

namespace host {
namespace {

// A label for the complaints: the tests that use it hand over the settings text itself.
constexpr const char* kPath = "/home/razo/.config/brombel/brombel.conf";

// The fields a settings file may touch, and the ones it must never touch.
std::string describe(const Options& o) {
  // All the fields go into one string, so a single comparison also catches a change to a field the
  // line should have left alone, and a failure prints both sets of values.
  std::ostringstream out;
  // Flags print as 0 or 1. Of frames and play only their presence shows, while the screenshot
  // folder shows its value: a line that wrongly set it to /tmp would turn "shots=-" into
  // "shots=/tmp".
  out << "scale=" << o.scale << " fullscreen=" << o.fullscreen << " square=" << o.square_pixels
      << " renderer=" << (o.renderer == Renderer::kSdl ? "sdl" : "software")
      << " sensitivity=" << o.sensitivity_percent << " headless=" << o.headless
      << " frames=" << o.frames.has_value() << " play=" << o.play_path.has_value()
      << " shots=" << o.screenshot_dir.value_or("-");
  return out.str();
}

// One line of a settings file and its outcome. A row whose line is refused or passed over has an
// empty expect, which says that the defaults must stand.
struct LineCase {
  const char* name;
  const char* text;
  void (*expect)(Options*);  // turns the defaults into what the line asks for
  const char* complaint;     // after "PATH:1: "; "" for none
};

const LineCase kLineCases[] = {
    {"scale", "scale = 5", [](Options* o) { o->scale = 5; }, ""},
    {"no spaces", "scale=5", [](Options* o) { o->scale = 5; }, ""},
    {"blanks around", "  \tsensitivity =  250 \r", [](Options* o) { o->sensitivity_percent = 250; },
     ""},
    {"fullscreen", "fullscreen = yes", [](Options* o) { o->fullscreen = true; }, ""},
    {"square pixels", "square-pixels = yes", [](Options* o) { o->square_pixels = true; }, ""},
    {"a flag said no", "fullscreen = no", [](Options*) {}, ""},
    {"renderer", "renderer = sdl", [](Options* o) { o->renderer = Renderer::kSdl; }, ""},
    // What the game wrote there before the window's size was kept apart: passed over,
    // whatever it says, and it puts no scale aside.
    {"an old file's window line", "window = 1000x700", [](Options*) {}, ""},
    {"an old file's bad window line", "window = 1x", [](Options*) {}, ""},
    {"a comment", "# scale = 5", [](Options*) {}, ""},
    {"an indented comment", "   # scale = 5", [](Options*) {}, ""},
    {"an empty line", "", [](Options*) {}, ""},
    // The option table's own checks, word for word.
    {"scale out of range", "scale = 17", [](Options*) {},
     "scale: 17 is out of range 1..16; line skipped"},
    {"scale not a number", "scale = 3x", [](Options*) {},
     "scale: not a decimal integer: '3x'; line skipped"},
    {"scale empty", "scale =", [](Options*) {}, "scale: not a decimal integer: ''; line skipped"},
    {"sensitivity out of range", "sensitivity = 0", [](Options*) {},
     "sensitivity: 0 is out of range 1..1000; line skipped"},
    {"renderer unknown", "renderer = opengl", [](Options*) {},
     "renderer: unknown renderer 'opengl' (expected software or sdl); line skipped"},
    {"flag neither yes nor no", "fullscreen = 1", [](Options*) {},
     "fullscreen: expected yes or no, found '1'; line skipped"},
    {"no equals sign", "fullscreen", [](Options*) {},
     "expected key = value, found 'fullscreen'; line skipped"},
    {"no key", "= 5", [](Options*) {},
     "unknown key '' (known: scale, fullscreen, square-pixels, renderer, sensitivity); line "
     "skipped"},
    {"a misspelt key", "scael = 5", [](Options*) {},
     "unknown key 'scael' (known: scale, fullscreen, square-pixels, renderer, sensitivity); "
     "line skipped"},
    // What would change how a run goes, or what it writes, is the command line's alone.
    {"headless is no setting", "headless = yes", [](Options*) {},
     "unknown key 'headless' (known: scale, fullscreen, square-pixels, renderer, sensitivity); "
     "line skipped"},
    {"frames is no setting", "frames = 10", [](Options*) {},
     "unknown key 'frames' (known: scale, fullscreen, square-pixels, renderer, sensitivity); "
     "line skipped"},
    {"screenshot-dir is no setting", "screenshot-dir = /tmp", [](Options*) {},
     "unknown key 'screenshot-dir' (known: scale, fullscreen, square-pixels, renderer, "
     "sensitivity); line skipped"},
};

TEST(SettingsTest, EachLineIsCheckedAsItsOptionIsAndABadOneIsNamedAndSkipped) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.name);
    Options options;
    std::vector<std::string> complaints;
    // Both sides start from default options: the text changes one here, and the row's expect
    // changes the other below.
    apply_settings(c.text, kPath, &options, &complaints);
    Options expected;
    c.expect(&expected);
    EXPECT_EQ(describe(options), describe(expected));
    std::vector<std::string> expected_complaints;
    // An empty complaint means that the list itself must be empty, not that it holds a bare
    // "PATH:1: ".
    if (*c.complaint != '\0')
      expected_complaints.push_back(std::string(kPath) + ":1: " + c.complaint);
    EXPECT_EQ(complaints, expected_complaints);
  }
}

TEST(SettingsTest, ABadLineIsNamedByItsNumberAndTheLinesAroundItStillCount) {
  Options options;
  std::vector<std::string> complaints;
  apply_settings(
      "# mine\nscale = 2\nscale = 99\n\nrenderer = sdl\nfulscreen = yes\n"
      "sensitivity = 40",
      kPath, &options, &complaints);
  Options expected;
  expected.scale = 2;
  expected.renderer = Renderer::kSdl;
  expected.sensitivity_percent = 40;
  EXPECT_EQ(describe(options), describe(expected));
  // Stops the test on a wrong count, since the checks below index both entries.
  ASSERT_EQ(complaints.size(), 2u);
  EXPECT_TRUE(complaints[0].starts_with(std::string(kPath) + ":3: scale:")) << complaints[0];
  EXPECT_TRUE(complaints[1].starts_with(std::string(kPath) + ":6: unknown key 'fulscreen'"))
      << complaints[1];
}

// Parses args over base as main would receive them: the program's name first and a null pointer
// last, which the count leaves out. For {"--scale", "2"} the vector holds four entries and the
// count is 3. The pointers borrow from args, so args has to outlive the call.
ParsedOptions parse_over(const Options& base, const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"brombel"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  return parse_options(static_cast<int>(argv.size() - 1), argv.data(), base);
}

// Unlike in LineCase, expect starts from the values read from the file, so a row states only what
// its arguments override.
struct OverCase {
  const char* name;
  std::vector<std::string> args;
  void (*expect)(Options*);  // turns the file's values into what the run gets
};

TEST(SettingsTest, TheCommandLineWinsOverTheFile) {
  // Every setting here differs from its default, so a value lost on the way through the command
  // line shows up. The old window line must pass without a complaint.
  const char* file =
      "scale = 5\nrenderer = sdl\nsensitivity = 40\nsquare-pixels = yes\nfullscreen = yes\n"
      "window = 700x500\n";
  const OverCase cases[] = {
      {"nothing given: the file's values", {}, [](Options*) {}},
      {"a scale", {"--scale", "2"}, [](Options* o) { o->scale = 2; }},
      {"a renderer",
       {"--renderer=software"},
       [](Options* o) { o->renderer = Renderer::kSoftware; }},
      {"a sensitivity", {"--sensitivity", "300"}, [](Options* o) { o->sensitivity_percent = 300; }},
      {"a window for this run", {"--windowed"}, [](Options* o) { o->fullscreen = false; }},
  };
  Options from_file;
  std::vector<std::string> complaints;
  apply_settings(file, kPath, &from_file, &complaints);
  // The message after << is built only when the check fails, and then complaints[0] exists.
  ASSERT_TRUE(complaints.empty()) << complaints[0];
  for (const OverCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The file's options serve as the base of the parse: what an argument names is replaced, the
    // rest is kept. With --scale 2 the scale goes from 5 to 2 while the sensitivity stays 40.
    ParsedOptions parsed = parse_over(from_file, c.args);
    ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
    Options expected = from_file;
    c.expect(&expected);
    EXPECT_EQ(describe(*parsed.options), describe(expected));
  }
  // A bad command line is refused as it would be without the file.
  EXPECT_FALSE(parse_over(from_file, {"--scale", "0"}).options.has_value());
}

// The steps build on each other: a load with no file, the first write, a load of what was written,
// then a player's own file in its place. The same options and complaints run through all the
// loads.
TEST(SettingsTest, TheDefaultsAreWrittenOnceWithEveryKeyAndThePlayersFileNeverAgain) {
  test::TempDir home;
  std::string path = home.file("config/brombel/brombel.conf");
  // Reading finds no file and writes none: a start that never gets a window leaves none.
  Options options;
  std::vector<std::string> complaints;
  load_settings(path, &options, &complaints);
  EXPECT_TRUE(complaints.empty()) << complaints[0];
  EXPECT_EQ(describe(options), describe(Options{}));
  // Not even the outer folder may appear from a load, so the write below has to make both config
  // and config/brombel.
  EXPECT_FALSE(test::file_exists(home.file("config")));

  std::string error;
  ASSERT_TRUE(write_settings_once(path, &error)) << error;
  std::string text = test::read_file(path);
  EXPECT_EQ(text, default_settings_text());
  // The newline on each side ties the match to a whole line, so the same words inside a comment or
  // a longer value do not count.
  for (const char* line : {"\nscale = 3\n", "\nfullscreen = no\n", "\nsquare-pixels = no\n",
                           "\nrenderer = software\n", "\nsensitivity = 100\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  // The key is still accepted when read, but new files do not carry it.
  EXPECT_EQ(text.find("\nwindow"), std::string::npos) << text;
  // Every setting says what it is, as --help does.
  EXPECT_NE(text.find("# window size in multiples of 320x240, 1..16 (3)\nscale = 3\n"),
            std::string::npos)
      << text;
  // Reading the written defaults back must give the built-in ones, so the file's text and the
  // defaults in Options cannot drift apart unnoticed.
  load_settings(path, &options, &complaints);
  EXPECT_TRUE(complaints.empty()) << complaints[0];
  EXPECT_EQ(describe(options), describe(Options{}));

  // Once the player has a file, it is theirs: read, and never written again, even where
  // it could be (root may write a file of mode 0444).
  struct Case {
    const char* name;
    mode_t mode;
  };
  // The writable row comes first on purpose: once the file has mode 0444, an ordinary user can no
  // longer open it to put the text in. For the same reason the chmod follows the write in each
  // round.
  for (const Case& c : {Case{"the player's", 0644}, Case{"made read-only", 0444}}) {
    SCOPED_TRACE(c.name);
    test::write_file(path, "scale = 2\n");
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    load_settings(path, &options, &complaints);
    EXPECT_EQ(options.scale, 2);
    // A file that is already there counts as success, not as an error, though nothing is written.
    ASSERT_TRUE(write_settings_once(path, &error)) << error;
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(test::read_file(path), "scale = 2\n");
    // A new file renamed over the old one could hold the same text, but it would have another
    // inode number.
    EXPECT_EQ(after.st_ino, before.st_ino);
    // st_mode also holds the file's type, so only the permission bits are compared.
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    // No temporary or backup file may be left beside the settings.
    EXPECT_EQ(test::folder_entries(home.file("config/brombel")),
              std::vector<std::string>{"brombel.conf"});
  }
  // No settings folder at all: nothing to write, nothing wrong.
  EXPECT_TRUE(write_settings_once("", &error));
  // Where it cannot be written (its folder a link to nothing), the reason.
  ASSERT_EQ(::symlink("gone", home.file("dangling").c_str()), 0);
  // The link's target does not exist, so no folder can be made beneath it.
  EXPECT_FALSE(write_settings_once(home.file("dangling/brombel/brombel.conf"), &error));
  EXPECT_NE(error.find(home.file("dangling/brombel/brombel.conf")), std::string::npos) << error;
}

// A missing file is silent, as the test above shows; a path that exists but cannot serve is not.
// The two cases fail at different places, one at the file itself and one at a folder on the way to
// it, and must end alike.
TEST(SettingsTest, AFileThatCannotBeReadOrWrittenGetsOneComplaintAndTheDefaults) {
  test::TempDir home;
  test::write_file(home.file("not-a-folder"), "");
  ASSERT_EQ(::mkdir(home.file("a-folder").c_str(), 0755), 0);
  const std::pair<const char*, std::string> cases[] = {
      {"a folder where the file goes", home.file("a-folder")},
      {"a file where its folder goes", home.file("not-a-folder/brombel/brombel.conf")},
  };
  for (const auto& [name, path] : cases) {
    SCOPED_TRACE(name);
    Options options;
    std::vector<std::string> complaints;
    load_settings(path, &options, &complaints);
    EXPECT_EQ(describe(options), describe(Options{}));
    // Exactly one: zero would hide the trouble from the player, and the checks below need the
    // first entry.
    ASSERT_EQ(complaints.size(), 1u);
    EXPECT_NE(complaints[0].find(path), std::string::npos) << complaints[0];
    EXPECT_NE(complaints[0].find("playing with the defaults"), std::string::npos) << complaints[0];
  }
}

TEST(SettingsTest, AWindowRunReadsTheFileAndAHeadlessRunTouchesNone) {
  test::TempDir home;
  std::string path = home.file("brombel/brombel.conf");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool file_read;
  };
  const Case cases[] = {
      {"in a window", {"--sensitivity", "40"}, true},
      {"headless", {"--headless", "--frames", "5", "--sensitivity", "40"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const char*> argv = {"brombel"};
    for (const std::string& arg : c.args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    // With no base given, this is what the command line asks for by itself. options_for_run gets
    // the result along with the raw arguments, and a headless run must come back from it
    // unchanged.
    ParsedOptions alone = parse_options(static_cast<int>(argv.size() - 1), argv.data());
    ASSERT_TRUE(alone.options.has_value()) << alone.error;

    // No file yet: neither writes one (only a run that got its window does, at its end).
    std::filesystem::remove_all(home.file("brombel"));
    // Shared by both calls below, so the count at the end also proves that the missing file drew
    // no complaint.
    std::vector<std::string> complaints;
    Options options = options_for_run(static_cast<int>(argv.size() - 1), argv.data(),
                                      *alone.options, path, &complaints);
    EXPECT_FALSE(test::file_exists(home.file("brombel")));
    EXPECT_EQ(describe(options), describe(*alone.options));

    // A file of the player's: its values under the command line's, its bad line named.
    std::filesystem::create_directories(home.file("brombel"));
    // Each line plays a different part: scale is not on the command line and gets through,
    // sensitivity = 900 is valid but loses to the 40 given there, and fullscreen = maybe is
    // refused.
    test::write_file(path, "scale = 2\nsensitivity = 900\nfullscreen = maybe\n");
    options = options_for_run(static_cast<int>(argv.size() - 1), argv.data(), *alone.options, path,
                              &complaints);
    Options expected = *alone.options;
    if (c.file_read) expected.scale = 2;
    EXPECT_EQ(describe(options), describe(expected));
    EXPECT_EQ(options.sensitivity_percent, 40);
    // The one complaint is for "maybe". The overridden 900 lies within 1..1000 and draws none, and
    // a headless run does not get as far as the bad line.
    EXPECT_EQ(complaints.size(), c.file_read ? 1u : 0u);
    EXPECT_EQ(test::read_file(path), "scale = 2\nsensitivity = 900\nfullscreen = maybe\n");
  }
}

TEST(SettingsTest, WhatALineEchoesIsEscapedAndCutSoTheTerminalObeysNone) {
  using namespace std::string_literals;
  // Strings rather than character pointers, because one line holds a NUL in its middle and a
  // pointer would end there. In the first row the key is everything before the equals sign, escape
  // bytes included. The last row has no equals sign, so the whole line is echoed, cut after 40
  // characters.
  const std::pair<std::string, std::string> cases[] = {
      {"\x1b]0;TITLE\a\x1b[31mscale = 2", "unknown key '\\x1b]0;TITLE\\x07\\x1b[31mscale'"},
      {"fullscreen = y\0es"s, "fullscreen: expected yes or no, found 'y\\x00es'"},
      {"renderer = \x1b[2J", "renderer: unknown renderer '\\x1b[2J' (expected software or sdl)"},
      {"scale = \x07", "scale: not a decimal integer: '\\x07'"},
      {std::string(30000, 'k'), "expected key = value, found '" + std::string(40, 'k') + "...'"},
  };
  for (const auto& [line, complaint] : cases) {
    SCOPED_TRACE(complaint);
    Options options;
    std::vector<std::string> complaints;
    apply_settings(line, kPath, &options, &complaints);
    ASSERT_EQ(complaints.size(), 1u);
    // The list of known keys after an unknown one is not the point here.
    EXPECT_TRUE(complaints[0].starts_with(std::string(kPath) + ":1: " + complaint))
        << complaints[0];
    EXPECT_TRUE(complaints[0].ends_with("; line skipped")) << complaints[0];
    // The parameter is unsigned because a plain char may be signed: a byte such as 0xC3 would then
    // be negative and pass for a control byte below 0x20.
    EXPECT_EQ(std::find_if(complaints[0].begin(), complaints[0].end(),
                           [](unsigned char c) { return c < 0x20 || c == 0x7F; }),
              complaints[0].end())
        << complaints[0];
  }
}

TEST(SettingsTest, WhatIsNoSettingsFileIsPassedOverAtOnceWithOneLineAndTheDefaults) {
  // A reader that waited on the pipe would hold the test for ever; the alarm ends it.
  std::signal(SIGALRM, SIG_DFL);
  ::alarm(60);
  test::TempDir home;
  const std::string path = home.file("brombel/brombel.conf");
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
    const char* reason;
  };
  // Each make puts something other than a usable settings file at the path. Opening a pipe with no
  // writer can block, /dev/zero has no end, and the last is a regular file that only its size
  // rules out.
  const Case cases[] = {
      {"a named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "is a named pipe, not a file"},
      {"a link to /dev/zero",
       [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
       "is a character device, not a file"},
      {"a gibibyte of holes",
       [](const std::string& p) {
         // resize_file works on an existing file, so an empty one is made first.
         test::write_file(p, "");
         // Growing the file this way writes no data, so the test needs no gibibyte of disk where
         // the file system supports holes. 1 << 30 is the 1073741824 bytes the complaint names.
         std::filesystem::resize_file(p, uintmax_t{1} << 30);
       },
       "is larger than 64 KiB (1073741824 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the row before left. remove_all deletes a symbolic link itself and does not
    // follow it, so /dev/zero is not touched.
    std::filesystem::remove_all(home.file("brombel"));
    std::filesystem::create_directories(home.file("brombel"));
    c.make(path);
    Options options;
    std::vector<std::string> complaints;
    load_settings(path, &options, &complaints);
    EXPECT_EQ(describe(options), describe(Options{}));
    // Comparing the whole list checks the wording and also that there is no second complaint.
    EXPECT_EQ(complaints, std::vector<std::string>{"'" + path + "' " + c.reason +
                                                   "; playing with the defaults"});
    // Nor is it written over at the end: it is the player's, whatever it is.
    std::string error;
    EXPECT_TRUE(write_settings_once(path, &error)) << error;
    // symlink_status looks at the path itself without following a link. The pipe and the link must
    // still be what they were, so a regular file in their place fails the check; only the big file
    // is regular from the start.
    EXPECT_EQ(std::filesystem::symlink_status(path).type() == std::filesystem::file_type::regular,
              std::string(c.name) == "a gibibyte of holes");
  }
  ::alarm(0);
}

TEST(SettingsTest, AFileThatBeginsWithAByteOrderMarkIsReadAsWithout) {
  // Some editors put U+FEFF in front of a UTF-8 file; it is no part of the first key.
  Options options;
  std::vector<std::string> complaints;
  apply_settings("\xEF\xBB\xBFscale = 2\nsensitivity = 40\n", kPath, &options, &complaints);
  EXPECT_TRUE(complaints.empty()) << complaints[0];
  EXPECT_EQ(options.scale, 2);
  EXPECT_EQ(options.sensitivity_percent, 40);
  // Only at the start of the file: anywhere else it is a byte of the line, named.
  complaints.clear();
  apply_settings("scale = 2\n\xEF\xBB\xBFsensitivity = 40\n", kPath, &options, &complaints);
  ASSERT_EQ(complaints.size(), 1u);
  EXPECT_TRUE(complaints[0].starts_with(std::string(kPath) + ":2: unknown key")) << complaints[0];
}

// Where the settings folder cannot be looked up for a reason other than its absence,
// the start says why (the file cannot be read) and the end writes nothing there.
TEST(SettingsTest, AFolderThatCannotBeLookedUpIsNeitherReadNorWrittenAndSaysWhyOnce) {
  test::TempDir home;
  struct Case {
    const char* name;
    void (*make)(const std::string& folder);
    const char* reason;
  };
  const Case cases[] = {
      {"a plain file where the folder goes",
       [](const std::string& folder) { test::write_file(folder, "mine\n"); }, "Not a directory"},
      {"a link to itself",
       [](const std::string& folder) { std::filesystem::create_symlink("brombel", folder); },
       "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(home.file("brombel"));
    c.make(home.file("brombel"));
    const std::vector<std::string> before = test::folder_entries(home.path());
    const std::string path = home.file("brombel/brombel.conf");
    Options options;
    std::vector<std::string> complaints;
    load_settings(path, &options, &complaints);
    EXPECT_EQ(describe(options), describe(Options{}));
    EXPECT_EQ(complaints, std::vector<std::string>{"cannot read '" + path + "': " + c.reason +
                                                   "; playing with the defaults"});
    std::string error;
    EXPECT_TRUE(write_settings_once(path, &error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(test::folder_entries(home.path()), before);
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(home.file("brombel")))) {
      EXPECT_EQ(test::read_file(home.file("brombel")), "mine\n");
    }
  }
}

// The environment's value that names the settings folder, shown in a complaint about a
// line as any other name is: its terminal orders escaped.
TEST(SettingsTest, TheFolderTheEnvironmentNamesIsShownEscaped) {
  test::TempDir home;
  const test::HostileFolder config(home, "XDG_CONFIG_HOME");
  const std::string path = settings_path();
  ASSERT_EQ(path, config.path + "/brombel/brombel.conf");
  std::filesystem::create_directories(config.path + "/brombel");
  test::write_file(path, "scale = 0\n");
  Options options;
  std::vector<std::string> complaints;
  load_settings(path, &options, &complaints);
  ASSERT_EQ(complaints.size(), 1u);
  EXPECT_TRUE(complaints[0].starts_with(config.shown + "/brombel/brombel.conf:1: scale: 0 is"))
      << complaints[0];
  EXPECT_TRUE(test::obeys_no_order(complaints[0])) << complaints[0];
}

}  // namespace
}  // namespace host
