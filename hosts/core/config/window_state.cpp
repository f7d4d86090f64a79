/*
 * Keeps a window size in a small text file together with the scale it was chosen at, and gives it
 * back only while that scale is in force. Reading runs from kept_window_size through
 * parse_window_state, which hands each line to apply_line and wants both keys present; one bad
 * line discards the whole file. Writing runs through keep_window_size, which clamps the size to
 * the same limits parse_size enforces, so a size written here is not refused at the next start.
 */
#include "hosts/core/config/window_state.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "hosts/core/config/decimal.h"
#include "hosts/core/config/key_value_file.h"
#include "hosts/core/config/options.h"
#include "hosts/core/files/quoted.h"
#include "hosts/core/files/small_file.h"

namespace host {

namespace {

constexpr std::string_view kFileName = "window";
constexpr std::string_view kWindowKey = "window";
constexpr std::string_view kScaleKey = "scale";
// Two short lines and a comment; anything this big is not the game's (or is /dev/zero).
constexpr size_t kMaxFileBytes = 4096;

std::string size_text(WindowSize size) {
  return std::to_string(size.w) + "x" + std::to_string(size.h);
}

// WIDTHxHEIGHT, each side a decimal number; *error says what is wrong otherwise.
bool parse_size(std::string_view value, WindowSize* size, std::string* error) {
  size_t x = value.find('x');
  WindowSize parsed;
  // The split is at the first x: "1000x700" gives 1000 and 700, while "10x20x30" leaves "20x30"
  // for the height, which is no number. A number too large for an int gets the same message as
  // text that is not a number.
  if (x == std::string_view::npos || parse_decimal(value.substr(0, x), &parsed.w) != Decimal::kOk ||
      parse_decimal(value.substr(x + 1), &parsed.h) != Decimal::kOk) {
    *error = "window: expected WIDTHxHEIGHT, found " + quote(value);
    return false;
  }
  // Both limits are inclusive. The least is tested first, so a size too small on one side and too
  // large on the other is reported as too small.
  if (parsed.w < kLeastWindowW || parsed.h < kLeastWindowH) {
    *error = "window: " + size_text(parsed) + " is smaller than the least window, " +
             size_text({kLeastWindowW, kLeastWindowH});
    return false;
  }
  if (parsed.w > kMostWindowSide || parsed.h > kMostWindowSide) {
    *error = "window: " + size_text(parsed) + " is larger than " + std::to_string(kMostWindowSide) +
             " a side";
    return false;
  }
  *size = parsed;
  return true;
}

// The scale with the command line's own checks, so the two cannot differ on what a
// scale is.
bool parse_scale(std::string_view value, int* scale, std::string* error) {
  // A scratch Options for set_option to write to; only its scale is taken out, and *scale stays as
  // it was when the value is refused.
  Options options;
  if (!set_option(kScaleKey, value, &options, error)) {
    if (error->starts_with("--")) error->erase(0, 2);
    return false;
  }
  *scale = options.scale;
  return true;
}

bool apply_line(const KeyValueLine& line, KeptWindow* kept, bool* has_size, bool* has_scale,
                std::string* error) {
  if (!line.has_equals) {
    *error = expected_key_value(line);
    return false;
  }
  // The result is both stored and returned, so the flag tells that a good line was seen. A
  // repeated key overwrites the earlier value.
  if (line.key == kWindowKey) return *has_size = parse_size(line.value, &kept->size, error);
  if (line.key == kScaleKey) return *has_scale = parse_scale(line.value, &kept->scale, error);
  *error = "unknown key " + quote(line.key) + " (known: window, scale)";
  return false;
}

std::string opening_at(int scale) {
  return "; opening the window at scale " + std::to_string(scale);
}

}  // namespace

std::string state_home(const char* xdg_state_home, const char* home) {
  return base_folder(xdg_state_home, home, ".local/state");
}

std::string window_state_path() {
  return game_file_path("XDG_STATE_HOME", ".local/state", kFileName);
}

std::optional<KeptWindow> parse_window_state(std::string_view text, const std::string& path,
                                             int scale_now, std::string* complaint) {
  KeptWindow kept;
  bool has_size = false;
  bool has_scale = false;
  bool whole = true;
  for_each_key_value(text, [&](const KeyValueLine& line) {
    std::string error;
    // The walk has to stop at the first bad line: a good line after it would set whole back to
    // true and the fault would be lost.
    whole = apply_line(line, &kept, &has_size, &has_scale, &error);
    if (!whole) *complaint = where(path, line) + error + opening_at(scale_now);
    return whole;
  });
  if (!whole) return std::nullopt;
  // Reached when every line present was good but one is absent, as in an empty file. With both
  // absent only the window line is named, and there is no line number to give.
  if (!has_size || !has_scale) {
    *complaint = escaped(path, kWhole) + ": no " + std::string(has_size ? kScaleKey : kWindowKey) +
                 " line" + opening_at(scale_now);
    return std::nullopt;
  }
  return kept;
}

// The keys and the size format must stay ones that apply_line and parse_size accept, or the next
// start refuses the game's own file.
std::string window_state_text(const KeptWindow& kept) {
  return "# The window's size when the player last resized it, and the scale then in force.\n"
         "# Kept by the game: a scale other than this one (settings, command line) wins.\n" +
         std::string(kWindowKey) + " = " + size_text(kept.size) + "\n" + std::string(kScaleKey) +
         " = " + std::to_string(kept.scale) + "\n";
}

std::optional<WindowSize> kept_window_size(const std::string& path, int scale,
                                           std::string* complaint) {
  if (path.empty()) return std::nullopt;
  SmallFile file = read_small_file(path, kMaxFileBytes);
  if (file.outcome == SmallFile::Outcome::kMissing) return std::nullopt;
  if (file.outcome == SmallFile::Outcome::kRefused) {
    *complaint = file.reason + opening_at(scale);
    return std::nullopt;
  }
  std::optional<KeptWindow> kept = parse_window_state(file.text, path, scale, complaint);
  // A size kept at another scale is no fault, so *complaint stays empty: 1000x700 kept at scale 3
  // is passed over when scale 4 is in force. For a file that was refused, parse_window_state has
  // already filled it.
  if (!kept.has_value() || kept->scale != scale) return std::nullopt;
  return kept->size;
}

bool keep_window_size(const std::string& path, WindowSize size, int scale, std::string* error) {
  // A file its owner may not read was made so by the player (the game writes 0644): a
  // size written into it could not be read back, so the file stays as the player left it.
  struct stat info {};
  // With no file yet, stat fails and the write goes ahead. The mode bits are tested rather than an
  // open tried, so the answer does not depend on who runs the game.
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IRUSR) == 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(info.st_mode & 0777));
    *error = "the window's size is not kept: " + quote(path, kWhole) +
             " may not be read by its owner (mode " + mode + ")";
    return false;
  }
  // Each side is clamped on its own, so the shape may change: with a least window of 320x200,
  // 300x20000 is kept as 320x16384. The scale is written as given.
  const WindowSize kept_size{std::clamp(size.w, kLeastWindowW, kMostWindowSide),
                             std::clamp(size.h, kLeastWindowH, kMostWindowSide)};
  return write_with_folder(path, window_state_text({kept_size, scale}), error);
}

}  // namespace host
