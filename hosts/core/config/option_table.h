#pragma once
// Every option brombel takes, one row each: where it may come from (the command line,
// the settings file, the page's address), what its value is and its range, its line in
// --help and its paragraph in the manual page. Everything that reads or lists options
// goes through this table: the parser (options.h), the settings file (settings.h), the
// page's address (hosts/web/web_options.h) and the manual page (manual.h); a test
// checks --help, the manual page and the README against it
// (tests/host_core/player_lists_test.cpp).
//
// A new option is a field in Options and a row here; only a value with rules of its own
// (a choice, a count without a sign) needs a kind of its own in options.cpp.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "hosts/core/config/options.h"

namespace host {

// Where an option may be given; a row may have several.
enum OptionSource : uint8_t {
  kFromCommandLine = 1,  // --NAME
  kFromSettings = 2,     // "NAME = VALUE" in the settings file, a flag's value yes or no
  kFromPage = 4,         // a parameter of the page's address
};

// How the value is read; each kind but the flag sets the field the row names.
enum class OptionKind : uint8_t {
  kFlag,      // no value: sets `flag` to `flag_sets`
  kPath,      // a file or folder name, never empty
  kNumber,    // a decimal integer in [low, high]
  kTime,      // the clock at switch-on, int64_t in [low, high]
  kFrames,    // a frame count: any uint64_t, without a sign
  kRenderer,  // one of the words in `value`
};

struct OptionRow {
  std::string_view name = "";  // without the dashes; also its settings key
  // What the value is, for --help and messages (FILE, N, software|sdl); empty for a flag.
  std::string_view value = "";
  OptionKind kind = OptionKind::kFlag;
  uint8_t sources = kFromCommandLine;
  std::string_view help = "";  // its --help line after the name; see option_help()
  // Its manual paragraph, in roff, after the heading made of name and value; see
  // manual.h.
  std::string_view manual = "";
  std::string_view alias = "";  // another spelling on the command line ("-h")
  // The field it sets, by kind.
  bool Options::*flag = nullptr;
  bool flag_sets = true;
  std::optional<std::string> Options::*path = nullptr;
  int Options::*number = nullptr;
  // A number's range; shown after the help line (and the manual's paragraph) with the
  // default, when `range_shown`.
  int64_t low = 0;
  int64_t high = 0;
  bool range_shown = false;
  // The page's parameter, when its name is not the option's ("demo" for --play) ...
  std::string_view page_name = "";
  // ... and, for a parameter the page gives as "=1", the value the option gets then
  // (record=1: --record page.demo).
  std::string_view page_switch_value = "";
};

std::span<const OptionRow> option_table();

// The row named `name` (without the dashes), or null.
const OptionRow* find_option_row(std::string_view name);

// The row whose page parameter is `name`, from among the rows marked kFromPage, or null.
const OptionRow* find_page_parameter(std::string_view name);

// The page's name for the row's parameter.
std::string_view page_parameter_name(const OptionRow& row);

// What --help says of the option: its help line, with ", LOW..HIGH (DEFAULT)" when the
// range is shown.
std::string option_help(const OptionRow& row);

// The option's value in `options` as the settings file writes it: yes or no for a flag.
std::string shown_value(const OptionRow& row, const Options& options);

// What the settings file takes for the option: "yes or no" for a flag, "software or
// sdl" for a choice, "" for the rest (their help says it).
std::string settings_takes(const OptionRow& row);

// The names of the rows marked `source`, joined with ", ", for messages.
std::string option_names(OptionSource source);

}  // namespace host
