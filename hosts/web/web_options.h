#pragma once
// The page's arguments are the program's own options, read by the one option table
// (hosts/core/config/options.h); the page turns its address's parameters into them
// (?demo=NAME&frames=N&time=S&record=1 → --play NAME --frames N --time S --record
// page.demo). A page has no files to write and no window to size, so of the table
// it takes only these:
//   --play FILE     take every frame's input from a demo file (one the page handed over)
//   --frames N      stop the run at the key test of frame N + 1
//   --time SECONDS  the calendar time the clock reports at switch-on
//   --record NAME   keep this run's input as a demo, in memory, for the page to take

#include <string>

#include "hosts/core/config/options.h"

namespace host {

// False, with *error set to one line, when `options` asks for what a page cannot do.
bool check_page_options(const Options& options, std::string* error);

}  // namespace host
