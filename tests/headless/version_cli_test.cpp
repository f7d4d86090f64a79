// What the brombel program answers before any run, as a player sees it in a terminal:
// --version, the first line of --help, and the one line a bad command line gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/core/config/version.h"
#include "tests/support/run_program.h"

namespace {

using test::ProgramResult;

ProgramResult brombel(const std::vector<std::string>& options) {
  test::TempDir dir;
  std::vector<std::string> args = {BROMBEL_BINARY};
  args.insert(args.end(), options.begin(), options.end());
  return test::run_program(args, dir.path());
}

const std::string kVersionLine = "brombel " + std::string(host::kVersion);

TEST(VersionCli, PrintsTheProgramAndItsVersionAndExits) {
  // Also where the rest could not run: --version answers first.
  for (const std::vector<std::string>& options :
       std::vector<std::vector<std::string>>{{"--version"}, {"--headless", "--version"}}) {
    ProgramResult result = brombel(options);
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out, kVersionLine + "\n");
    EXPECT_EQ(result.err, "");
  }
}

TEST(VersionCli, HelpStartsWithTheVersion) {
  ProgramResult result = brombel({"--help"});
  EXPECT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')).rfind(kVersionLine, 0), 0u) << result.out;
  EXPECT_NE(result.out.find("--version"), std::string::npos);
}

// A refused command line: what is wrong on one line, then where to look; no usage, and
// exit status 2 before anything ran.
struct RefusalCase {
  std::vector<std::string> options;
  std::string first_line;
};

const RefusalCase kRefusalCases[] = {
    {{"--fulscreen"}, "brombel: unknown option '--fulscreen'; did you mean '--fullscreen'?"},
    {{"--scren-shot", "a.png"},
     "brombel: unknown option '--scren-shot'; did you mean '--screenshot'?"},
    {{"--frame", "10"}, "brombel: unknown option '--frame'; did you mean '--frames'?"},
    {{"-version"}, "brombel: unknown option '-version'; did you mean '--version'?"},
    {{"--speed", "3"}, "brombel: unknown option '--speed'"},
    {{"--scale", "0"}, "brombel: --scale: 0 is out of range 1..16"},
    {{"--version=yes"}, "brombel: --version takes no value"},
    {{"--headless"}, "brombel: --headless needs --play or --frames: nothing could end the run"},
};

TEST(VersionCli, ABadCommandLineGetsOneLineAndThePointerToHelp) {
  for (const RefusalCase& c : kRefusalCases) {
    std::string line = testing::PrintToString(c.options);
    ProgramResult result = brombel(c.options);
    EXPECT_EQ(result.exit_status, 2) << line;
    EXPECT_EQ(result.out, "") << line;
    EXPECT_EQ(result.err, c.first_line + "\ntry 'brombel --help'\n") << line;
  }
}

}  // namespace
