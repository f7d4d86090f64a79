#pragma once
// Standard input, output and error as the program relies on them: open, and every
// write to standard output checked.

#include <cstdio>
#include <string>

namespace host {

// First thing in main: each of descriptors 0, 1 and 2 that is closed is opened on
// /dev/null. A file or a connection opened later would take the lowest free number,
// and a closed standard output would have the credits written into a recording.
void open_closed_standard_streams();

// A stream onto standard output that remembers why a write failed, for text the run
// writes as it goes (the console's credits). Standard output's own buffer is not
// used: one stream writes descriptor 1.
FILE* checked_standard_output();

// Whether all the text written to checked_standard_output() and to stdout reached
// standard output; if not, *error says why: "cannot write to standard output: REASON".
bool standard_output_written(std::string* error);

}  // namespace host
