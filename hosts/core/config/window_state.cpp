/*
 * Remembers the window's size between runs, together with the scale it belonged to, in a small
 * text file in the user's state folder. keep_window_size writes both values; kept_window_size
 * reads them back and gives the size only when the scale now in force is the one kept. Unlike the
 * settings reader, this one drops the whole file at the first bad line, since a size without its
 * scale is of no use. Sizes are limited before writing to the same bounds that reading enforces.
 */
#include "hosts/core/config/window_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>

#include "hosts/core/config/decimal.h"
#include "hosts/core/config/options.h"
#include "hosts/core/files/output_file.h"
#include "hosts/core/files/quoted.h"
#include "hosts/core/files/small_file.h"

namespace host {

namespace {

constexpr std::string_view kFolder = "brombel";
constexpr std::string_view kFileName = "window";
constexpr std::string_view kWindowKey = "window";
constexpr std::string_view kScaleKey = "scale";
// Two short lines and a comment; anything this big is not the game's (or is /dev/zero).
constexpr size_t kMaxFileBytes = 4096;

// The early return keeps substr from throwing when there is nothing but blanks.
std::string_view trim(std::string_view text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Writes the form parse_size reads, so the two have to change together.
std::string size_text(WindowSize size) {
  return std::to_string(size.w) + "x" + std::to_string(size.h);
}

// WIDTHxHEIGHT, each side a decimal number; *error says what is wrong otherwise.
bool parse_size(std::string_view value, WindowSize* size, std::string* error) {
  size_t x = value.find('x');
  WindowSize parsed;
  // The test for npos must come first: the substr calls after it rely on a real position. *size is
  // assigned only once both sides have passed every check.
  if (x == std::string_view::npos || parse_decimal(value.substr(0, x), &parsed.w) != Decimal::kOk ||
      parse_decimal(value.substr(x + 1), &parsed.h) != Decimal::kOk) {
    *error = "window: expected WIDTHxHEIGHT, found " + quote(value);
    return false;
  }
  // Both limits are inclusive: a side exactly at the least or the most is accepted.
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
  // set_option needs a whole Options to write into; only the scale is taken from this temporary
  // one.
  Options options;
  if (!set_option(kScaleKey, value, &options, error)) {
    // set_option's messages begin with the command line's "--scale", while the key in this file
    // has no dashes.
    if (error->starts_with("--")) error->erase(0, 2);
    return false;
  }
  *scale = options.scale;
  return true;
}

// Expects a trimmed line that is neither blank nor a comment.
bool apply_line(std::string_view text, KeptWindow* kept, bool* has_size, bool* has_scale,
                std::string* error) {
  size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    *error = "expected key = value, found " + quote(text);
    return false;
  }
  std::string_view key = trim(text.substr(0, equals));
  std::string_view value = trim(text.substr(equals + 1));
  // The assignment inside the return is meant: the result is both kept as "this key was seen" and
  // handed back as success or failure.
  if (key == kWindowKey) return *has_size = parse_size(value, &kept->size, error);
  if (key == kScaleKey) return *has_scale = parse_scale(value, &kept->scale, error);
  *error = "unknown key " + quote(key) + " (known: window, scale)";
  return false;
}

std::string opening_at(int scale) {
  return "; opening the window at scale " + std::to_string(scale);
}

}  // namespace

// A variable that is unset, empty or relative is passed over. With only HOME set to "/home/a", the
// result is "/home/a/.local/state".
std::string state_home(const char* xdg_state_home, const char* home) {
  if (xdg_state_home != nullptr && xdg_state_home[0] == '/') return xdg_state_home;
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state";
  return {};
}

std::string window_state_path() {
  std::string folder = state_home(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
  if (folder.empty()) return {};
  return folder + "/" + std::string(kFolder) + "/" + std::string(kFileName);
}

// `scale_now` is not compared with the kept scale here; it only completes the complaint with the
// scale the window will open at. The caller makes the comparison.
std::optional<KeptWindow> parse_window_state(std::string_view text, const std::string& path,
                                             int scale_now, std::string* complaint) {
  KeptWindow kept;
  // These tell a key that was read from one that is absent, since `kept` exists from the start
  // whatever the file says.
  bool has_size = false;
  bool has_scale = false;
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    size_t end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    // Cut off before the line is examined, so that the continue below cannot repeat the same line
    // forever.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line[0] == '#') continue;
    std::string error;
    if (!apply_line(line, &kept, &has_size, &has_scale, &error)) {
      *complaint = path + ":" + std::to_string(line_number) + ": " + error + opening_at(scale_now);
      return std::nullopt;
    }
  }
  // When both keys are absent, as in an empty file, the complaint names the window line.
  if (!has_size || !has_scale) {
    *complaint = path + ": no " + std::string(has_size ? kScaleKey : kWindowKey) + " line" +
                 opening_at(scale_now);
    return std::nullopt;
  }
  return kept;
}

// The output must stay readable to parse_window_state: each explanatory line starts with '#', and
// both keys are present. A 960 x 720 window at scale 3 gives "window = 960x720" and "scale = 3".
std::string window_state_text(const KeptWindow& kept) {
  return "# The window's size when the player last resized it, and the scale then in force.\n"
         "# Kept by the game: a scale other than this one (settings, command line) wins.\n" +
         std::string(kWindowKey) + " = " + size_text(kept.size) + "\n" + std::string(kScaleKey) +
         " = " + std::to_string(kept.scale) + "\n";
}

// Returns nothing when no size applies. *complaint is written only for a file that was refused or
// did not parse; a missing file, an empty path or a different scale is an ordinary case and leaves
// it untouched.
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
  // A size kept at scale 3 is ignored when the run asks for scale 2; otherwise the old size would
  // override the new choice.
  if (!kept.has_value() || kept->scale != scale) return std::nullopt;
  return kept->size;
}

bool keep_window_size(const std::string& path, WindowSize size, int scale, std::string* error) {
  std::error_code ec;
  // Makes the parent folders on first use; existing ones are no error.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (ec) {
    *error = "cannot make the folder for '" + path + "': " + ec.message();
    return false;
  }
  // parse_size refuses sizes outside these limits, so an unclamped one would be written now and
  // then cost a complaint on the next read. Each side is clamped separately, so the proportions
  // may change.
  const WindowSize kept_size{std::clamp(size.w, kLeastWindowW, kMostWindowSide),
                             std::clamp(size.h, kLeastWindowH, kMostWindowSide)};
  // The text needs a name of its own because the span below only points at its bytes and must not
  // outlive them.
  const std::string text = window_state_text({kept_size, scale});
  return write_file_whole(
      path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

}  // namespace host
