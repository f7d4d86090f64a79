#pragma once
// The logo the game draws at start: it loads it itself, and without it plays on and
// says nothing, as the original did. The host looks first, the same way, so that a
// player whose copy cannot find it is told where it was looked for.

#include <optional>
#include <string>

namespace host {

// The name the game's LoadBmp opens, in its DOS form.
inline constexpr const char* kLogoDosName = "rawfiler\\brombel.raw";

// Nothing when the game will find its logo (through pc::open_file, as the game does);
// else one line: where the logo is nowhere, each place looked in (the working
// directory, then each of the run's data folders); where it is there but does not
// open (no file handles left, no permission), the file and the system's reason.
std::optional<std::string> missing_logo_message();

}  // namespace host
