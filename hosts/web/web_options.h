#pragma once
// The page's address as the program's options. The page hands its module the
// address's parameters as they come, each NAME and VALUE in turn (web/page_start.js); each
// must be one the option table marks kFromPage (hosts/core/config/option_table.h), and
// becomes that option, read with exactly the command line's checks. Today these:
//   demo=FILE      --play FILE: a demo file beside the page, which the page fetched
//   frames=N       --frames N: stop the run at the key test of frame N + 1
//   time=SECONDS   --time SECONDS: the calendar time the clock reports at switch-on
//   record=1       --record page.demo: the run's input kept in memory for the page
// Anything else is refused, one line naming it: a page has no files to write and no
// window to size, and a parameter it does not know is a mistyped address.

#include "hosts/core/config/options.h"

namespace host {

// argv[1..] are NAME, VALUE, NAME, VALUE...; a parameter given twice keeps its last value.
ParsedOptions page_options(int argc, const char* const* argv);

}  // namespace host
