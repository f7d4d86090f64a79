#pragma once
// A replay in an address: the page's "Copy link" puts a demo into the fragment, as
//   #replay=DATA
// where DATA is the demo's text deflated (raw DEFLATE, RFC 1951, no zlib or gzip
// wrapper: the browser's CompressionStream('deflate-raw')) and written in base64url
// (RFC 4648 section 5) without padding. A fragment never reaches a server, so the
// replay travels in the link alone. The program makes the same links
// (--replay-link FILE) and plays them (--play '#replay=...', or a whole address
// ending in one), so that a replay shared from the page plays on the desktop and
// the other way round.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/core/demo/demo.h"

namespace host {

inline constexpr std::string_view kReplayFragment = "#replay=";

// What a played link is called in messages: "#replay:3: expected 4 numbers, found 3".
inline constexpr std::string_view kReplayLinkName = "#replay";

// The fragment for a demo's text: "#replay=" and its data.
std::string replay_fragment(std::string_view demo_text);

// Whether a --play argument names a replay link rather than a file: a fragment
// ("#replay=..."), or an address ("https://...", "file:///..."), which can only be
// meant for its fragment.
bool is_replay_link(std::string_view argument);

// The demo text a link carries: of a fragment, or of an address ending in one. The
// text inflates no further than `max_bytes` (the demo limit), so a small link cannot
// make the program take gigabytes. On a fault, returns nothing and sets *error to one
// line saying what is wrong.
std::optional<std::string> replay_link_text(std::string_view link, std::string* error,
                                            uint64_t max_bytes = kMaxDemoFileBytes);

// The demo a link carries, checked as a demo file is (its faults name
// "#replay:LINE") and played from the text it keeps; null, with *error set, on a fault.
// A link read from a file has its faults name the file too: "FILE: the replay link
// ...", "FILE#replay:LINE: ...".
std::unique_ptr<DemoStream> open_replay_link(std::string_view link, std::string* error,
                                             const std::string& file = "");

// --replay-link FILE: the demo file ("-": standard input) read and checked as --play
// reads it, and its text (as it is, comments and all) as a fragment. The memory it
// takes is the link's: the text is deflated as it is read.
std::optional<std::string> replay_fragment_of_file(const std::string& path, std::string* error);

// The longest argument a program can be given on Linux (MAX_ARG_STRLEN: 32 pages of
// 4 KiB, its NUL among them). A link longer than that is played from a file.
inline constexpr size_t kMaxArgumentBytes = 131072;

// Whether `text` can be passed as one argument (--play '#replay=...').
bool fits_in_one_argument(std::string_view text);

}  // namespace host
