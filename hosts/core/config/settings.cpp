#include "hosts/core/config/settings.h"

#include <cstdlib>
#include <filesystem>
#include <span>

#include "hosts/core/config/decimal.h"
#include "hosts/core/files/output_file.h"
#include "hosts/core/files/quoted.h"
#include "hosts/core/files/small_file.h"

namespace host {

namespace {

constexpr std::string_view kFolder = "brombel";
constexpr std::string_view kFileName = "brombel.conf";
constexpr std::string_view kWindowKey = "window";
// Far past any desktop, and within what X and SDL take for a window's side.
constexpr int kMaxWindowSide = 16384;

enum class Kind {
  kValue,  // checked and set by the option table, as on the command line
  kFlag,   // an option without a value: yes or no here
  kWindow,
};

struct Key {
  std::string_view name;
  Kind kind;
  bool Options::*flag;     // for kFlag
  std::string_view takes;  // added to the option's description in the file's comment
};

constexpr Key kKeys[] = {
    {"scale", Kind::kValue, nullptr, ""},
    {"fullscreen", Kind::kFlag, &Options::fullscreen, "yes or no"},
    {"square-pixels", Kind::kFlag, &Options::square_pixels, "yes or no"},
    {"renderer", Kind::kValue, nullptr, "software or sdl"},
    {"sensitivity", Kind::kValue, nullptr, ""},
    {kWindowKey, Kind::kWindow, nullptr, ""},
};

std::string_view trim(std::string_view text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

struct Line {
  std::string_view key;  // empty for a blank line or a comment
  std::string_view value;
  bool has_equals = false;
};

Line split_line(std::string_view raw) {
  std::string_view text = trim(raw);
  if (text.empty() || text[0] == '#') return {};
  size_t equals = text.find('=');
  if (equals == std::string_view::npos) return Line{text, {}, false};
  return Line{trim(text.substr(0, equals)), trim(text.substr(equals + 1)), true};
}

const Key* find_key(std::string_view name) {
  for (const Key& key : kKeys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

std::string key_list() {
  std::string list;
  for (const Key& key : kKeys) list += (list.empty() ? "" : ", ") + std::string(key.name);
  return list;
}

bool parse_side(std::string_view text, int* side) {
  int parsed = 0;
  if (parse_decimal(text, &parsed) != Decimal::kOk || parsed < 1 || parsed > kMaxWindowSide) {
    return false;
  }
  *side = parsed;
  return true;
}

bool parse_window(std::string_view value, int* w, int* h) {
  size_t x = value.find('x');
  int parsed_w = 0;
  int parsed_h = 0;
  if (x == std::string_view::npos || !parse_side(value.substr(0, x), &parsed_w) ||
      !parse_side(value.substr(x + 1), &parsed_h)) {
    return false;
  }
  *w = parsed_w;
  *h = parsed_h;
  return true;
}

// The option table's messages name the command line's "--scale"; here it is "scale".
std::string without_dashes(std::string message) {
  if (message.starts_with("--")) message.erase(0, 2);
  return message;
}

bool apply_line(const Line& line, Options* options, int* window_w, int* window_h,
                std::string* error) {
  if (!line.has_equals) {
    *error = "expected key = value, found " + quote(line.key);
    return false;
  }
  const Key* key = find_key(line.key);
  if (key == nullptr) {
    *error = "unknown key " + quote(line.key) + " (known: " + key_list() + ")";
    return false;
  }
  switch (key->kind) {
    case Kind::kValue:
      if (!set_option(key->name, line.value, options, error)) {
        *error = without_dashes(*error);
        return false;
      }
      return true;
    case Kind::kFlag:
      if (line.value == "yes" || line.value == "no") {
        options->*key->flag = line.value == "yes";
        return true;
      }
      *error = std::string(key->name) + ": expected yes or no, found " + quote(line.value);
      return false;
    case Kind::kWindow:
      if (parse_window(line.value, window_w, window_h)) return true;
      *error = "window: expected WIDTHxHEIGHT, each 1.." + std::to_string(kMaxWindowSide) +
               ", found " + quote(line.value);
      return false;
  }
  return false;
}

// Writes `text` to `path` whole, making its folder first on the first start.
bool replace_file(const std::string& path, const std::string& text, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (ec) {
    *error = "cannot make the folder for '" + path + "': " + ec.message();
    return false;
  }
  return write_file_whole(
      path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

}  // namespace

std::string config_home(const char* xdg_config_home, const char* home) {
  if (xdg_config_home != nullptr && xdg_config_home[0] == '/') return xdg_config_home;
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config";
  return {};
}

std::string settings_path() {
  std::string folder = config_home(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (folder.empty()) return {};
  return folder + "/" + std::string(kFolder) + "/" + std::string(kFileName);
}

void apply_settings(std::string_view text, const std::string& path, Options* options,
                    std::vector<std::string>* complaints) {
  // The window's size goes in last: a scale, wherever it stands in the file, would
  // otherwise put the remembered size aside as a scale on the command line does.
  int window_w = options->window_w;
  int window_h = options->window_h;
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    Line line = split_line(raw);
    if (line.key.empty() && !line.has_equals) continue;
    std::string error;
    if (!apply_line(line, options, &window_w, &window_h, &error)) {
      complaints->push_back(path + ":" + std::to_string(line_number) + ": " + error +
                            "; line skipped");
    }
  }
  options->window_w = window_w;
  options->window_h = window_h;
}

std::string default_settings_text() {
  const Options defaults;
  auto yes_no = [](bool on) { return on ? "yes" : "no"; };
  std::string text =
      "# Brombel's settings, read when the game starts in a window (never with\n"
      "# --headless, so that a demo plays the same anywhere). One \"key = value\" a\n"
      "# line; the command line wins over this file. Delete it to get the defaults.\n";
  for (const Key& key : kKeys) {
    if (key.kind == Kind::kWindow) continue;
    // Appended piece by piece: GCC 12 at -O3 sees a false overlap in "literal" + string.
    text.append("\n# ").append(option_description(key.name));
    if (!key.takes.empty()) text.append(": ").append(key.takes);
    text.append("\n").append(key.name).append(" = ");
    if (key.kind == Kind::kFlag) {
      text += yes_no(defaults.*key.flag);
    } else if (key.name == "scale") {
      text += std::to_string(defaults.scale);
    } else if (key.name == "sensitivity") {
      text += std::to_string(defaults.sensitivity_percent);
    } else if (key.name == "renderer") {
      text += defaults.renderer == Renderer::kSdl ? "sdl" : "software";
    }
    text += "\n";
  }
  text +=
      "\n# The window's size when the game last closed (WIDTHxHEIGHT), kept by the game.\n"
      "# It wins over scale: take the line out to start at scale again.\n";
  return text;
}

std::string with_window_size(std::string_view text, int w, int h) {
  const std::string window_line =
      std::string(kWindowKey) + " = " + std::to_string(w) + "x" + std::to_string(h);
  // The last window line is the one that counts; it is the one rewritten.
  size_t last_start = std::string_view::npos;
  size_t last_end = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (split_line(text.substr(start, end - start)).key == kWindowKey) {
      last_start = start;
      last_end = end;
    }
    start = end + 1;
  }
  std::string result;
  if (last_start != std::string_view::npos) {
    result.append(text.substr(0, last_start));
    result += window_line;
    result.append(text.substr(last_end));
    return result;
  }
  result = text;
  if (!result.empty() && result.back() != '\n') result += '\n';
  return result + window_line + "\n";
}

void load_settings(const std::string& path, Options* options,
                   std::vector<std::string>* complaints) {
  SmallFile file = read_small_file(path);
  if (file.outcome == SmallFile::Outcome::kMissing) {
    file.text = default_settings_text();
    std::string error;
    if (!replace_file(path, file.text, &error)) {
      complaints->push_back(error + "; playing with the defaults");
    }
  } else if (file.outcome == SmallFile::Outcome::kRefused) {
    complaints->push_back(file.reason + "; playing with the defaults");
    return;
  }
  apply_settings(file.text, path, options, complaints);
}

Options options_for_run(int argc, const char* const* argv, const Options& command_line,
                        const std::string& path, std::vector<std::string>* complaints) {
  if (command_line.headless || path.empty()) return command_line;
  Options from_file;
  load_settings(path, &from_file, complaints);
  // It parsed alone; over other values it parses the same, so this cannot refuse it.
  ParsedOptions parsed = parse_options(argc, argv, from_file);
  return parsed.options.value_or(command_line);
}

bool save_window_size(const std::string& path, int w, int h, std::string* error) {
  SmallFile file = read_small_file(path);
  if (file.outcome == SmallFile::Outcome::kRefused) {
    *error = file.reason + "; the window's size is not kept";
    return false;
  }
  if (file.outcome == SmallFile::Outcome::kMissing) file.text = default_settings_text();
  return replace_file(path, with_window_size(file.text, w, h), error);
}

}  // namespace host
