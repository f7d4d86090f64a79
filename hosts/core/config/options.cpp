/*
 * Turns a command line into an Options value or a single refusal message, and makes the texts for
 * the usage, the version and a refusal. parse_options() goes through the arguments once: each is
 * matched to a row of the option table, its value is found, and apply() checks and stores it by
 * the row's kind. The first error ends the parsing. Rules about combinations wait until after the
 * loop, so the order of the options does not matter to them. set_option() sends one name and value
 * through the same apply().
 */
#include "hosts/core/config/options.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

#include "hosts/core/config/controls.h"
#include "hosts/core/config/decimal.h"
#include "hosts/core/config/option_table.h"
#include "hosts/core/config/version.h"
#include "hosts/core/files/quoted.h"

namespace host {

namespace {

// A row that the command line may not use is treated like an unknown name.
const OptionRow* find_option(std::string_view name) {
  const OptionRow* row = find_option_row(name);
  return row != nullptr && (row->sources & kFromCommandLine) != 0 ? row : nullptr;
}

std::string option_label(const OptionRow& row) { return "--" + std::string(row.name); }

// The whole argument must equal the alias, so "-h" is found and "-h=1" is not.
const OptionRow* find_alias(std::string_view arg) {
  for (const OptionRow& row : option_table()) {
    if (!row.alias.empty() && row.alias == arg && (row.sources & kFromCommandLine) != 0) {
      return &row;
    }
  }
  return nullptr;
}

// Optimal string alignment distance: each insertion, deletion, substitution or swap of
// two neighbours costs one, the slips a typing hand makes.
size_t typing_distance(std::string_view a, std::string_view b) {
  // d[i][j] is the cost of turning the first i letters of `a` into the first j of `b`; the extra
  // row and column stand for the empty beginnings, reached by deletions or insertions alone.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t substitution = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, substitution});
      // Two swapped neighbours cost one slip instead of two: "hlep" is at distance 1 from "help".
      // The tests on i and j keep the indexes two back from going below zero.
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
  // Only A to Z are changed, whatever the locale; bytes of other characters stay as they are.
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  const OptionRow* nearest = nullptr;
  size_t nearest_distance = std::numeric_limits<size_t>::max();
  for (const OptionRow& row : option_table()) {
    if ((row.sources & kFromCommandLine) == 0) continue;
    size_t distance = typing_distance(lowered, row.name);
    // Needed beside the distance: "ful" is 7 insertions away from "fullscreen", far over its limit
    // of 3.
    bool shortened = lowered.size() >= kShortestPrefix && row.name.starts_with(lowered);
    bool lengthened = lowered.starts_with(row.name);
    // The limit grows with the option's length: "fullscreen" allows 10 / 3 = 3 slips, "help" 1.
    bool near = distance <= std::max<size_t>(1, row.name.size() / 3);
    // The strict comparison keeps the earlier row on a tie. For "gif-scales" both "gif" and
    // "gif-scale" begin it, and the second wins with distance 1 against 7.
    if ((near || shortened || lengthened) && distance < nearest_distance) {
      nearest = &row;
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
bool parse_integer(const OptionRow& row, std::string_view text, T low, T high, T* value,
                   std::string* error) {
  T parsed{};
  Decimal read = parse_decimal(text, &parsed);
  if (read == Decimal::kNotDecimal) {
    *error = option_label(row) + ": not a decimal integer: " + quote(text);
    return false;
  }
  // The result must be tested before the number: after kOutOfRange `parsed` is still 0, which may
  // lie within the range. For an int, 99999999999 is refused by the first test, and -5 against a
  // low of 1 by the second.
  if (read == Decimal::kOutOfRange || parsed < low || parsed > high) {
    *error = option_label(row) + ": " + escaped(text) + " is out of range " + std::to_string(low) +
             ".." + std::to_string(high);
    return false;
  }
  *value = parsed;
  return true;
}

// On failure *error is set and *options is left as it was, since each case stores only what has
// passed its checks.
bool apply(const OptionRow& row, std::string_view value, Options* options, std::string* error) {
  switch (row.kind) {
    case OptionKind::kFlag:
      // --fullscreen and --windowed write opposite values to the same field, so the later one
      // wins, and --windowed can undo a `fullscreen` that came in with the base options.
      options->*row.flag = row.flag_sets;
      return true;
    case OptionKind::kPath:
      if (value.empty()) {
        *error = option_label(row) + ": the file name is empty";
        return false;
      }
      options->*row.path = std::string(value);
      return true;
    case OptionKind::kNumber:
      // The table keeps its bounds as int64_t; those of a kNumber row must fit an int, or the
      // casts would change them.
      return parse_integer<int>(row, value, static_cast<int>(row.low), static_cast<int>(row.high),
                                &(options->*row.number), error);
    case OptionKind::kTime: {
      int64_t seconds = 0;
      if (!parse_integer<int64_t>(row, value, row.low, row.high, &seconds, error)) {
        if (error->find("out of range") != std::string::npos) {
          *error += "; from a later start the clock would overflow in a long run";
        }
        return false;
      }
      options->time_s = seconds;
      return true;
    }
    case OptionKind::kFrames: {
      uint64_t frames = 0;
      // Even "-0": a count has no sign, and "-0 is out of range 0.." would puzzle.
      if (value.size() > 1 && value[0] == '-' &&
          value.find_first_not_of("0123456789", 1) == std::string_view::npos) {
        *error = option_label(row) + ": " + escaped(value) +
                 " is not a frame count: counts are 0 to " +
                 std::to_string(std::numeric_limits<uint64_t>::max()) + ", without a sign";
        return false;
      }
      // The range is the whole type, so the number itself can be refused only for overflow:
      // 18446744073709551616 is the first too large.
      if (!parse_integer<uint64_t>(row, value, 0, std::numeric_limits<uint64_t>::max(), &frames,
                                   error)) {
        return false;
      }
      options->frames = frames;
      return true;
    }
    case OptionKind::kRenderer:
      if (value == "software") {
        options->renderer = Renderer::kSoftware;
      } else if (value == "sdl") {
        options->renderer = Renderer::kSdl;
      } else {
        *error = option_label(row) + ": unknown renderer " + quote(value) + " (expected " +
                 settings_takes(row) + ")";
        return false;
      }
      return true;
  }
  // Each kind above returns; this is reached only by a value that is no enumerator.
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
  // Starting from a copy of `base` lets its values stand wherever the command line says nothing.
  Options options = base;
  std::string error;
  // The options named on the command line itself. The --replay-link check needs this list because
  // `options` also holds what came from `base`, which is no reason to refuse.
  std::vector<const OptionRow*> given;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // `arg` and the views cut from it below may point into this string, so it has to live as long
    // as the loop's pass.
    std::string spelled_out;  // an alias ("-h") as its option's name
    if (const OptionRow* row = find_alias(arg)) {
      spelled_out = option_label(*row);
      arg = spelled_out;
    }
    if (arg.size() < 3 || !arg.starts_with("--")) {
      // For an argument of dashes alone the search gives npos, which min() turns into the length,
      // so `bare` is empty. "-frames=5" leaves "frames=5", and the hint is looked up for "frames".
      std::string_view bare = arg.substr(std::min(arg.find_first_not_of('-'), arg.size()));
      std::string hint = did_you_mean(bare.substr(0, bare.find('=')));
      if (arg.starts_with("-") && arg != "-" && arg != "--") {
        return refuse("unknown option " + quote(arg) + hint);
      }
      return refuse("unexpected argument " + quote(arg) + ": brombel takes options only" + hint);
    }
    std::string_view body = arg.substr(2);
    // Only the first '=' divides, so "--play=a=b" names the file "a=b".
    size_t equals = body.find('=');
    std::string_view name = body.substr(0, equals);
    const OptionRow* row = find_option(name);
    if (row == nullptr) {
      return refuse("unknown option " + quote("--" + std::string(name)) + did_you_mean(name));
    }

    std::string_view value;
    if (row->value.empty()) {
      if (equals != std::string_view::npos) {
        return refuse(option_label(*row) + " takes no value");
      }
    } else if (equals != std::string_view::npos) {
      value = body.substr(equals + 1);
    } else {
      if (i + 1 >= argc) {
        return refuse(option_label(*row) + " needs a value (" + std::string(row->value) + ")");
      }
      // The increment takes the value out of the loop, so it is not read as an option next. A
      // single dash passes the test below: "--play -" and "--time -5" both reach apply().
      value = argv[++i];
      // "--record --headless" is far more likely a forgotten file name than a file
      // called "--headless"; such a name can still be given as --record=--headless.
      if (value.starts_with("--")) {
        return refuse(option_label(*row) + " needs a value (" + std::string(row->value) +
                      "), found the option " + quote(value));
      }
    }
    if (!apply(*row, value, &options, &error)) return refuse(error);
    given.push_back(row);
  }

  // --replay-link runs nothing: an option for the run would be taken and do nothing.
  if (!options.help && !options.version && options.replay_link_path.has_value()) {
    for (const OptionRow* row : given) {
      // The row is known by the field it sets, so a repeated --replay-link is let through; a row
      // without a path has a null pointer here and cannot match.
      if (row->path == &Options::replay_link_path) continue;
      return refuse(option_label(*row) + " does nothing with --replay-link, which prints a " +
                    "link and runs nothing");
    }
  }
  // Asking for help or the version lifts this and the other combination rules, so "--headless
  // --help" is not refused.
  if (!options.help && !options.version && options.headless && !options.play_path.has_value() &&
      !options.frames.has_value()) {
    return refuse("--headless needs --play or --frames: nothing could end the run");
  }
  // The table's range begins at 1, so 0 cannot have come from --gif-scale and stands for no scale
  // given.
  if (!options.help && !options.version && options.gif_scale != 0 &&
      !options.gif_path.has_value()) {
    return refuse("--gif-scale needs --gif: there is no GIF to make at that size");
  }
  return ParsedOptions{options, ""};
}

// Checks one option on its own; the combination rules of parse_options() are not applied. A flag
// is set by an empty value, so a caller holding "yes" or "no" must settle that first.
bool set_option(std::string_view name, std::string_view value, Options* options,
                std::string* error) {
  const OptionRow* row = find_option(name);
  if (row == nullptr) {
    *error = "unknown option " + quote("--" + std::string(name));
    return false;
  }
  if (row->value.empty() && !value.empty()) {
    *error = option_label(*row) + " takes no value";
    return false;
  }
  return apply(*row, value, options, error);
}

// The lookup ignores the sources, and an unknown name gives an empty string.
std::string option_description(std::string_view name) {
  const OptionRow* row = find_option_row(name);
  return row != nullptr ? option_help(*row) : std::string();
}

std::string version_text() { return "brombel " + std::string(kVersion) + "\n"; }

std::string usage_text() {
  std::string text = "brombel " + std::string(kVersion) +
                     ": steer the red ship through the stars\n"
                     "\n"
                     "Usage: brombel [OPTIONS]\n"
                     "\n"
                     "Controls:\n";
  text += controls_help_text();
  text += "\nOptions:\n";
  constexpr size_t kDescriptionColumn = 28;
  for (const OptionRow& row : option_table()) {
    if ((row.sources & kFromCommandLine) == 0) continue;
    // Appended piece by piece: GCC 12 at -O3 sees a false overlap in "literal" + string.
    std::string left = "  --";
    left += row.name;
    if (!row.value.empty()) {
      left += ' ';
      left += row.value;
    }
    // "  --play FILE" has 13 characters and gets 15 spaces. From 28 on the unsigned subtraction
    // would reach 0 or wrap, so one space is used instead.
    left.append(left.size() < kDescriptionColumn ? kDescriptionColumn - left.size() : 1, ' ');
    text += left + option_help(row) + "\n";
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
