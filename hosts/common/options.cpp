/*
 * Turns argv into an Options value or a one-line error, and prints the usage from the same table
 * that drives the parsing. parse_options() splits each argument into name and value, looks the
 * name up in kOptions, and lets apply() check the value and store it. The first fault ends
 * parsing, and the partly filled Options is dropped. Rules that involve several options are
 * checked after the loop, since options may come in any order.
 */
#include "hosts/common/options.h"

#include <charconv>
#include <limits>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace host {

namespace {

// Ties a row of kOptions to its case in apply(). A new option needs all three: an Id, a row and a
// case.
enum class Id {
  kHelp,
  kHeadless,
  kPlay,
  kRecord,
  kTime,
  kFrames,
  kDump,
  kScreenshot,
  kGif,
  kScale,
  kFullscreen,
  kSquarePixels,
  kRenderer,
  kSensitivity,
  kFrameStats,
};

struct OptionInfo {
  std::string_view name;   // without the leading dashes
  // Also decides the syntax: with an empty text here the parser refuses a value, otherwise it
  // demands one.
  std::string_view value;  // what the value is, for messages and the usage; empty for a flag
  std::string_view description;
  Id id;
};

// The usage lists the options in this order. Ranges and defaults in the descriptions are plain
// text, so they must be kept in step with apply() and the Options initialisers by hand.
constexpr OptionInfo kOptions[] = {
    {"help", "", "show this text and exit (also -h)", Id::kHelp},
    {"headless", "", "run without a window; needs --play or --frames", Id::kHeadless},
    {"play", "FILE", "play the demo FILE instead of live input", Id::kPlay},
    {"record", "FILE", "record this run's input as a demo to FILE", Id::kRecord},
    {"time", "SECONDS", "the clock at switch-on, in seconds since 1970", Id::kTime},
    {"frames", "N", "end the run after N frames", Id::kFrames},
    {"dump", "FILE", "write the frame buffer and palette at the end", Id::kDump},
    {"screenshot", "FILE", "write a PNG of the picture at the end", Id::kScreenshot},
    {"gif", "FILE", "write an animated GIF of the run (35 fps)", Id::kGif},
    {"scale", "N", "window size in multiples of 320x240, 1..16 (3)", Id::kScale},
    {"fullscreen", "", "start in fullscreen", Id::kFullscreen},
    {"square-pixels", "", "show 320x200 with square pixels instead of 4:3", Id::kSquarePixels},
    {"renderer", "software|sdl", "how the window draws (default software)", Id::kRenderer},
    {"sensitivity", "PERCENT", "mouse speed: mickeys per 100 counts, 1..1000 (100)",
     Id::kSensitivity},
    {"frame-stats", "", "print the window's frame timing and start-up", Id::kFrameStats},
};

const OptionInfo* find_option(std::string_view name) {
  for (const OptionInfo& info : kOptions) {
    // Names must match in full and in case: "full" does not find "fullscreen". The pointer
    // returned stays valid, as the table is static.
    if (info.name == name) return &info;
  }
  return nullptr;
}

std::string option_label(const OptionInfo& info) { return "--" + std::string(info.name); }

// A decimal integer with nothing around it: an optional '-' (signed types only), digits,
// and no sign, space or junk beyond that. Out-of-range values, including ones too large
// for T, are refused against [low, high].
template <typename T>
bool parse_integer(const OptionInfo& info, std::string_view text, T low, T high, T* value,
                   std::string* error) {
  T parsed{};
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
  // from_chars refuses any '-' for an unsigned type; "-1" is still a number, just too small.
  bool negative_unsigned = std::is_unsigned_v<T> && text.size() > 1 && text[0] == '-' &&
                           text.find_first_not_of("0123456789", 1) == std::string_view::npos;
  // Three kinds of junk: nothing at all, no leading number such as "x5", and something left over
  // such as "5x". A lone "-" is junk for unsigned types too, as the test above wants a digit after
  // it.
  if (!negative_unsigned && (text.empty() || ec == std::errc::invalid_argument || ptr != end)) {
    *error = option_label(info) + ": not a decimal integer: '" + std::string(text) + "'";
    return false;
  }
  // The first two tests are needed because from_chars leaves parsed at 0 in both cases. For
  // --frames, 0 is in range, so "-1" or a number too large for 64 bits would otherwise be taken as
  // 0.
  if (negative_unsigned || ec == std::errc::result_out_of_range || parsed < low || parsed > high) {
    *error = option_label(info) + ": " + std::string(text) + " is out of range " +
             std::to_string(low) + ".." + std::to_string(high);
    return false;
  }
  *value = parsed;
  return true;
}

// Stores one option's value. On false *error is set for the cases listed, and the option's field
// keeps what it had.
bool apply(const OptionInfo& info, std::string_view value, Options* options, std::string* error) {
  // Shared by the file options. An empty name can get here from --play= or from an empty argument
  // after --play.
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
    case Id::kHeadless:
      options->headless = true;
      return true;
    case Id::kFullscreen:
      options->fullscreen = true;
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
    case Id::kTime: {
      // Parsed into a local first, because the field is an optional and should stay unset unless a
      // good number was given.
      int64_t seconds = 0;
      // The full range of the type, so only numbers that do not fit in 64 bits are refused; times
      // before 1970 are negative and pass.
      if (!parse_integer<int64_t>(info, value, std::numeric_limits<int64_t>::min(),
                                  std::numeric_limits<int64_t>::max(), &seconds, error)) {
        return false;
      }
      options->time_s = seconds;
      return true;
    }
    case Id::kFrames: {
      uint64_t frames = 0;
      if (!parse_integer<uint64_t>(info, value, 0, std::numeric_limits<uint64_t>::max(), &frames,
                                   error)) {
        return false;
      }
      options->frames = frames;
      return true;
    }
    case Id::kScale:
      return parse_integer<int>(info, value, 1, 16, &options->scale, error);
    case Id::kSensitivity:
      return parse_integer<int>(info, value, 1, 1000, &options->sensitivity_percent, error);
    case Id::kRenderer:
      if (value == "software") {
        options->renderer = Renderer::kSoftware;
      } else if (value == "sdl") {
        options->renderer = Renderer::kSdl;
      } else {
        *error = option_label(info) + ": unknown renderer '" + std::string(value) +
                 "' (expected software or sdl)";
        return false;
      }
      return true;
  }
  // Each Id returns from inside the switch, so this is reached only by a value outside the enum.
  return false;
}

ParsedOptions refuse(std::string message) {
  return ParsedOptions{std::nullopt, std::move(message)};
}

}  // namespace

ParsedOptions parse_options(int argc, const char* const* argv) {
  Options options;
  std::string error;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "-h") arg = "--help";
    // Anything not of the form "--x" ends here. "-x" is reported as an unknown option, while
    // "file", "-", "--" and an empty argument count as unexpected arguments.
    if (arg.size() < 3 || !arg.starts_with("--")) {
      if (arg.starts_with("-") && arg != "-" && arg != "--") {
        return refuse("unknown option '" + std::string(arg) + "'");
      }
      return refuse("unexpected argument '" + std::string(arg) + "': brombel takes options only");
    }
    std::string_view body = arg.substr(2);
    size_t equals = body.find('=');
    // Without an '=', equals is npos and substr takes the whole body. The first '=' splits, so
    // --play=a=b gives the name "play" and the value "a=b".
    std::string_view name = body.substr(0, equals);
    const OptionInfo* info = find_option(name);
    if (info == nullptr) return refuse("unknown option '--" + std::string(name) + "'");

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
      // Steps i past the value so that the loop does not read it as an option. A single dash is
      // let through, which makes "--time -5" work.
      value = argv[++i];
      // "--record --headless" is far more likely a forgotten file name than a file
      // called "--headless"; such a name can still be given as --record=--headless.
      if (value.starts_with("--")) {
        return refuse(option_label(*info) + " needs a value (" + std::string(info->value) +
                      "), found the option '" + std::string(value) + "'");
      }
    }
    if (!apply(*info, value, &options, &error)) return refuse(error);
  }

  // has_value() asks whether --frames was given at all, so --frames 0 satisfies the rule as well.
  if (!options.help && options.headless && !options.play_path.has_value() &&
      !options.frames.has_value()) {
    return refuse("--headless needs --play or --frames: nothing could end the run");
  }
  return ParsedOptions{options, ""};
}

std::string usage_text() {
  std::string text =
      "Usage: brombel [OPTIONS]\n"
      "\n"
      "Brombel: steer the red ship with the mouse; the left button fires. D toggles\n"
      "the stars' jitter, Esc ends the game and prints the credits.\n"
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
    std::string left = "  --" + std::string(info.name);
    if (!info.value.empty()) left += " " + std::string(info.value);
    // Pads to column 28: "  --play FILE" is 13 characters and gets 15 spaces. A left part of 28 or
    // more still gets one space, so it never runs into its description.
    left.append(left.size() < kDescriptionColumn ? kDescriptionColumn - left.size() : 1, ' ');
    text += left + std::string(info.description) + "\n";
  }
  text +=
      "\nA value may also be given as --OPTION=VALUE. When an option is repeated, the\n"
      "last one counts.\n";
  return text;
}

}  // namespace host
