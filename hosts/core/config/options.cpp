#include "hosts/core/config/options.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

#include "hosts/core/config/decimal.h"
#include "hosts/core/config/version.h"
#include "hosts/core/files/quoted.h"
#include "hosts/core/run/start_time.h"

namespace host {

namespace {

enum class Id {
  kHelp,
  kVersion,
  kHeadless,
  kPlay,
  kRecord,
  kTime,
  kFrames,
  kDump,
  kScreenshot,
  kGif,
  kScreenshotDir,
  kScale,
  kFullscreen,
  kWindowed,
  kSquarePixels,
  kRenderer,
  kSensitivity,
  kFrameStats,
};

struct OptionInfo {
  std::string_view name;   // without the leading dashes
  std::string_view value;  // what the value is, for messages and the usage; empty for a flag
  std::string_view description;
  Id id;
};

constexpr OptionInfo kOptions[] = {
    {"help", "", "show this text and exit (also -h)", Id::kHelp},
    {"version", "", "show the version and exit", Id::kVersion},
    {"headless", "", "run without a window; needs --play or --frames", Id::kHeadless},
    {"play", "FILE", "play the demo FILE instead of live input", Id::kPlay},
    {"record", "FILE", "record this run's input as a demo to FILE", Id::kRecord},
    {"time", "SECONDS", "the clock at switch-on, in seconds since 1970", Id::kTime},
    {"frames", "N", "end the run after N frames", Id::kFrames},
    {"dump", "FILE", "write the frame buffer and palette at the end", Id::kDump},
    {"screenshot", "FILE", "write a PNG of the picture at the end", Id::kScreenshot},
    {"gif", "FILE", "write an animated GIF of the run (35 fps)", Id::kGif},
    {"screenshot-dir", "DIR", "where F12 saves screenshots (~/Pictures/Brombel)",
     Id::kScreenshotDir},
    {"scale", "N", "window size in multiples of 320x240, 1..16 (3)", Id::kScale},
    {"fullscreen", "", "start in fullscreen", Id::kFullscreen},
    {"windowed", "", "start in a window, whatever the settings say", Id::kWindowed},
    {"square-pixels", "", "show 320x200 with square pixels instead of 4:3", Id::kSquarePixels},
    {"renderer", "software|sdl", "how the window draws (default software)", Id::kRenderer},
    {"sensitivity", "PERCENT", "mouse speed: mickeys per 100 counts, 1..1000 (100)",
     Id::kSensitivity},
    {"frame-stats", "", "print the window's frame timing and start-up", Id::kFrameStats},
};

const OptionInfo* find_option(std::string_view name) {
  for (const OptionInfo& info : kOptions) {
    if (info.name == name) return &info;
  }
  return nullptr;
}

std::string option_label(const OptionInfo& info) { return "--" + std::string(info.name); }

// Optimal string alignment distance: each insertion, deletion, substitution or swap of
// two neighbours costs one, the slips a typing hand makes.
size_t typing_distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t substitution = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, substitution});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// A shortened name is taken for a near miss only from this length on: "--fr" could be
// anything, "--ful" is --fullscreen.
constexpr size_t kShortestPrefix = 3;

// "; did you mean '--NAME'?" for the option nearest to an unknown name, or nothing when
// none is near: within one slip for every three letters of the option, or one name
// beginning with the other. Case is not counted: --Help is --help.
std::string did_you_mean(std::string_view typed) {
  std::string lowered(typed);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  const OptionInfo* nearest = nullptr;
  size_t nearest_distance = std::numeric_limits<size_t>::max();
  for (const OptionInfo& info : kOptions) {
    size_t distance = typing_distance(lowered, info.name);
    bool shortened = lowered.size() >= kShortestPrefix && info.name.starts_with(lowered);
    bool lengthened = lowered.starts_with(info.name);
    bool near = distance <= std::max<size_t>(1, info.name.size() / 3);
    if ((near || shortened || lengthened) && distance < nearest_distance) {
      nearest = &info;
      nearest_distance = distance;
    }
  }
  if (nearest == nullptr) return "";
  return "; did you mean '" + option_label(*nearest) + "'?";
}

// A decimal integer with nothing around it: an optional '-' (signed types only), digits,
// and no sign, space or junk beyond that. Out-of-range values, including ones too large
// for T, are refused against [low, high].
template <typename T>
bool parse_integer(const OptionInfo& info, std::string_view text, T low, T high, T* value,
                   std::string* error) {
  T parsed{};
  Decimal read = parse_decimal(text, &parsed);
  if (read == Decimal::kNotDecimal) {
    *error = option_label(info) + ": not a decimal integer: " + quote(text);
    return false;
  }
  if (read == Decimal::kOutOfRange || parsed < low || parsed > high) {
    *error = option_label(info) + ": " + escaped(text) + " is out of range " + std::to_string(low) +
             ".." + std::to_string(high);
    return false;
  }
  *value = parsed;
  return true;
}

bool apply(const OptionInfo& info, std::string_view value, Options* options, std::string* error) {
  auto path = [&](std::optional<std::string>* target) {
    if (value.empty()) {
      *error = option_label(info) + ": the file name is empty";
      return false;
    }
    *target = std::string(value);
    return true;
  };
  switch (info.id) {
    case Id::kHelp:
      options->help = true;
      return true;
    case Id::kVersion:
      options->version = true;
      return true;
    case Id::kHeadless:
      options->headless = true;
      return true;
    case Id::kFullscreen:
      options->fullscreen = true;
      return true;
    case Id::kWindowed:
      options->fullscreen = false;
      return true;
    case Id::kSquarePixels:
      options->square_pixels = true;
      return true;
    case Id::kFrameStats:
      options->frame_stats = true;
      return true;
    case Id::kPlay:
      return path(&options->play_path);
    case Id::kRecord:
      return path(&options->record_path);
    case Id::kDump:
      return path(&options->dump_path);
    case Id::kScreenshot:
      return path(&options->screenshot_path);
    case Id::kGif:
      return path(&options->gif_path);
    case Id::kScreenshotDir:
      return path(&options->screenshot_dir);
    case Id::kTime: {
      int64_t seconds = 0;
      if (!parse_integer<int64_t>(info, value, kEarliestStartTimeS, kLatestStartTimeS, &seconds,
                                  error)) {
        if (error->find("out of range") != std::string::npos) {
          *error += "; from a later start the clock would overflow in a long run";
        }
        return false;
      }
      options->time_s = seconds;
      return true;
    }
    case Id::kFrames: {
      uint64_t frames = 0;
      // Even "-0": a count has no sign, and "-0 is out of range 0.." would puzzle.
      if (value.size() > 1 && value[0] == '-' &&
          value.find_first_not_of("0123456789", 1) == std::string_view::npos) {
        *error = option_label(info) + ": " + escaped(value) +
                 " is not a frame count: counts are 0 to " +
                 std::to_string(std::numeric_limits<uint64_t>::max()) + ", without a sign";
        return false;
      }
      if (!parse_integer<uint64_t>(info, value, 0, std::numeric_limits<uint64_t>::max(), &frames,
                                   error)) {
        return false;
      }
      options->frames = frames;
      return true;
    }
    case Id::kScale:
      // A scale asked for wins over the size the window was left at.
      options->window_w = 0;
      options->window_h = 0;
      return parse_integer<int>(info, value, 1, 16, &options->scale, error);
    case Id::kSensitivity:
      return parse_integer<int>(info, value, 1, 1000, &options->sensitivity_percent, error);
    case Id::kRenderer:
      if (value == "software") {
        options->renderer = Renderer::kSoftware;
      } else if (value == "sdl") {
        options->renderer = Renderer::kSdl;
      } else {
        *error = option_label(info) + ": unknown renderer " + quote(value) +
                 " (expected software or sdl)";
        return false;
      }
      return true;
  }
  return false;
}

ParsedOptions refuse(std::string message) {
  return ParsedOptions{std::nullopt, std::move(message)};
}

}  // namespace

ParsedOptions parse_options(int argc, const char* const* argv) {
  return parse_options(argc, argv, Options{});
}

ParsedOptions parse_options(int argc, const char* const* argv, const Options& base) {
  Options options = base;
  std::string error;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "-h") arg = "--help";
    if (arg.size() < 3 || !arg.starts_with("--")) {
      std::string_view bare = arg.substr(std::min(arg.find_first_not_of('-'), arg.size()));
      std::string hint = did_you_mean(bare.substr(0, bare.find('=')));
      if (arg.starts_with("-") && arg != "-" && arg != "--") {
        return refuse("unknown option " + quote(arg) + hint);
      }
      return refuse("unexpected argument " + quote(arg) + ": brombel takes options only" + hint);
    }
    std::string_view body = arg.substr(2);
    size_t equals = body.find('=');
    std::string_view name = body.substr(0, equals);
    const OptionInfo* info = find_option(name);
    if (info == nullptr) {
      return refuse("unknown option " + quote("--" + std::string(name)) + did_you_mean(name));
    }

    std::string_view value;
    if (info->value.empty()) {
      if (equals != std::string_view::npos) {
        return refuse(option_label(*info) + " takes no value");
      }
    } else if (equals != std::string_view::npos) {
      value = body.substr(equals + 1);
    } else {
      if (i + 1 >= argc) {
        return refuse(option_label(*info) + " needs a value (" + std::string(info->value) + ")");
      }
      value = argv[++i];
      // "--record --headless" is far more likely a forgotten file name than a file
      // called "--headless"; such a name can still be given as --record=--headless.
      if (value.starts_with("--")) {
        return refuse(option_label(*info) + " needs a value (" + std::string(info->value) +
                      "), found the option " + quote(value));
      }
    }
    if (!apply(*info, value, &options, &error)) return refuse(error);
  }

  if (!options.help && !options.version && options.headless && !options.play_path.has_value() &&
      !options.frames.has_value()) {
    return refuse("--headless needs --play or --frames: nothing could end the run");
  }
  return ParsedOptions{options, ""};
}

bool set_option(std::string_view name, std::string_view value, Options* options,
                std::string* error) {
  const OptionInfo* info = find_option(name);
  if (info == nullptr) {
    *error = "unknown option " + quote("--" + std::string(name));
    return false;
  }
  if (info->value.empty() && !value.empty()) {
    *error = option_label(*info) + " takes no value";
    return false;
  }
  return apply(*info, value, options, error);
}

std::string_view option_description(std::string_view name) {
  const OptionInfo* info = find_option(name);
  return info != nullptr ? info->description : std::string_view{};
}

std::string version_text() { return "brombel " + std::string(kVersion) + "\n"; }

std::string usage_text() {
  std::string text = "brombel " + std::string(kVersion) +
                     ": steer the red ship through the stars\n"
                     "\n"
                     "Usage: brombel [OPTIONS]\n"
                     "\n"
                     "Controls:\n"
                     "  mouse          steer the ship\n"
                     "  left button    fire\n"
                     "  D              toggle the stars' jitter\n"
                     "  Esc            end the game and print the credits\n"
                     "  Alt+Enter      toggle fullscreen (window)\n"
                     "  Ctrl+F10       release the mouse; a click in the window captures it again\n"
                     "  F12            save a screenshot (window)\n"
                     "\n"
                     "Options:\n";
  constexpr size_t kDescriptionColumn = 28;
  for (const OptionInfo& info : kOptions) {
    // Appended piece by piece: GCC 12 at -O3 sees a false overlap in "literal" + string.
    std::string left = "  --";
    left += info.name;
    if (!info.value.empty()) {
      left += ' ';
      left += info.value;
    }
    left.append(left.size() < kDescriptionColumn ? kDescriptionColumn - left.size() : 1, ' ');
    text += left + std::string(info.description) + "\n";
  }
  text +=
      "\nA value may also be given as --OPTION=VALUE. When an option is repeated, the\n"
      "last one counts.\n";
  return text;
}

std::string refusal_text(const std::string& error) {
  return "brombel: " + error + "\ntry 'brombel --help'\n";
}

}  // namespace host
