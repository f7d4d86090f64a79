#include "hosts/core/files/quoted.h"

#include <cstdint>

namespace host {

namespace {

// The length of the well-formed UTF-8 character at the start of `text` (RFC 3629: no
// overlong forms, no surrogates, nothing past U+10FFFF), or 0 when it is none.
size_t utf8_length(std::string_view text) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  size_t length = 0;
  uint8_t low = 0x80;  // the range of the second byte, narrower after some leads
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

void append_hex(std::string* out, uint8_t c) {
  constexpr char kHex[] = "0123456789abcdef";
  *out += "\\x";
  *out += kHex[c >> 4];
  *out += kHex[c & 0xF];
}

}  // namespace

std::string escaped(std::string_view text, size_t max_bytes) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<uint8_t>(text[i]);
    size_t length = c < 0x80 ? 1 : utf8_length(text.substr(i));
    if (length == 0) length = 1;        // a stray byte, escaped alone
    if (i + length > max_bytes) break;  // never cut inside a character
    if (c < 0x20 || c == 0x7F) {
      append_hex(&out, c);
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (length == 1 || (c == 0xC2 && static_cast<uint8_t>(text[i + 1]) < 0xA0)) {
      // Not UTF-8, or a C1 control (U+0080-U+009F is C2h 80h-9Fh).
      for (size_t k = 0; k < length; ++k) append_hex(&out, static_cast<uint8_t>(text[i + k]));
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  if (i < text.size()) out += "...";
  return out;
}

std::string quote(std::string_view text, size_t max_bytes) {
  // Appended piece by piece: GCC 12 at -O3 sees a false overlap in "literal" + string.
  std::string out = "'";
  out += escaped(text, max_bytes);
  out += '\'';
  return out;
}

}  // namespace host
