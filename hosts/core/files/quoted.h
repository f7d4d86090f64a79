#pragma once
// Bytes from a file or the command line as a message shows them. A message goes to a
// terminal, which takes some bytes for orders (ESC starts a sequence that can retitle
// the window, recolour or move the text; BEL rings; CR writes over the line; a NUL
// ends a C string early), and a line of junk can be thousands of bytes long. So each
// such piece is shown escaped and cut:
//  - C0 controls (00h-1Fh), DEL (7Fh) and the C1 controls (U+0080-U+009F, which some
//    terminals also obey) become \xNN, one for each byte;
//  - a byte that is not part of well-formed UTF-8 becomes \xNN too;
//  - a backslash becomes "\\", so that "\x1b" in a message was always an escape;
//  - every other character, UTF-8 included, is itself, so a name in any language
//    reads as it was written;
//  - after max_bytes of the input (never inside a character) the rest is "...".

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// Keeps a message about a line of junk on one screen line.
inline constexpr size_t kMaxQuotedBytes = 40;
// For a path the message names: shown whole, for a cut path names no file.
inline constexpr size_t kWhole = std::string_view::npos;

// The piece as it may be shown, escaped and cut: for numbers and paths that a message
// names without quotes.
std::string escaped(std::string_view text, size_t max_bytes = kMaxQuotedBytes);

// The same between single quotes: "found 'scael'".
std::string quote(std::string_view text, size_t max_bytes = kMaxQuotedBytes);

}  // namespace host
