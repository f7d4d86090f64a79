#pragma once
// The page's arguments to the program. A player's page passes none; the page turns
// its address's parameters into these (?demo=NAME&frames=N&time=S&record=1), so that
// a run can be played from a demo and stopped at a frame, as the headless host does.
//   --play FILE     take every frame's input from a demo file (one the page handed over)
//   --frames N      stop the run at the key test of frame N + 1
//   --time SECONDS  the calendar time the clock reports at switch-on
//   --record        keep this run's input as a demo, for the page to take

#include <cstdint>
#include <optional>
#include <string>

namespace host {

struct WebOptions {
  std::optional<std::string> play_path;
  bool record = false;
  std::optional<uint64_t> frames;
  std::optional<int64_t> time_s;
};

// Empty, with *error set to one line, when an argument is unknown or malformed.
std::optional<WebOptions> parse_web_options(int argc, const char* const* argv, std::string* error);

}  // namespace host
