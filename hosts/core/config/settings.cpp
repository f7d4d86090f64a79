/*
 * Reads the player's settings text into an Options and composes the default text from the same
 * option table. A run in a window goes through options_for_run, which fills a fresh Options by way
 * of load_settings and apply_settings and then parses the command line over it, so an argument
 * beats a line of the file. Faults in the file are added to a list of complaints and do not end
 * the run. write_settings_once stands apart from that path.
 */
#include "hosts/core/config/settings.h"

#include <sys/stat.h>

#include <cerrno>

#include "hosts/core/config/key_value_file.h"
#include "hosts/core/config/option_table.h"
#include "hosts/core/files/quoted.h"
#include "hosts/core/files/small_file.h"

namespace host {

namespace {

constexpr std::string_view kFileName = "brombel.conf";
// The game wrote the window's size here until it was kept as state (window_state.h).
constexpr std::string_view kObsoleteWindowKey = "window";

// The option table's row for a settings key, or null.
const OptionRow* find_key(std::string_view name) {
  const OptionRow* row = find_option_row(name);
  // An option that exists but is not marked for the settings file ends up as null too, so
  // apply_line reports it as an unknown key.
  return row != nullptr && (row->sources & kFromSettings) != 0 ? row : nullptr;
}

std::string key_list() { return option_names(kFromSettings); }

// The option table's messages name the command line's "--scale"; here it is "scale".
std::string without_dashes(std::string message) {
  if (message.starts_with("--")) message.erase(0, 2);
  return message;
}

bool apply_line(const KeyValueLine& line, Options* options, std::string* error) {
  if (!line.has_equals) {
    *error = expected_key_value(line);
    return false;
  }
  const OptionRow* key = find_key(line.key);
  if (key == nullptr) {
    *error = "unknown key " + quote(line.key) + " (known: " + key_list() + ")";
    return false;
  }
  if (key->kind == OptionKind::kFlag) {
    if (line.value == "yes" || line.value == "no") {
      // Flags are set here because set_option takes no yes or no for them. flag_sets is what the
      // option stores when given: for a row where it is false, "yes" stores false and "no" stores
      // true.
      options->*key->flag = (line.value == "yes") == key->flag_sets;
      return true;
    }
    *error = std::string(key->name) + ": expected yes or no, found " + quote(line.value);
    return false;
  }
  if (!set_option(key->name, line.value, options, error)) {
    *error = without_dashes(*error);
    return false;
  }
  return true;
}

}  // namespace

std::string config_home(const char* xdg_config_home, const char* home) {
  return base_folder(xdg_config_home, home, ".config");
}

std::string settings_path() { return game_file_path("XDG_CONFIG_HOME", ".config", kFileName); }

void apply_settings(std::string_view text, const std::string& path, Options* options,
                    std::vector<std::string>* complaints) {
  for_each_key_value(text, [&](const KeyValueLine& line) {
    if (line.has_equals && line.key == kObsoleteWindowKey) return true;
    std::string error;
    if (!apply_line(line, options, &error)) {
      complaints->push_back(where(path, line) + error + "; line skipped");
    }
    // True even after a bad line, so one mistake costs the player that line and not the ones below
    // it.
    return true;
  });
}

std::string default_settings_text() {
  const Options defaults;
  std::string text =
      "# Brombel's settings, read when the game starts in a window (never with\n"
      "# --headless, so that a demo plays the same anywhere). One \"key = value\" a\n"
      "# line; the command line wins over this file. Delete it to get the defaults.\n";
  for (const OptionRow& row : option_table()) {
    // A row left in without this mark would be refused by find_key when the file is read back.
    if ((row.sources & kFromSettings) == 0) continue;
    // Appended piece by piece: GCC 12 at -O3 sees a false overlap in "literal" + string.
    text.append("\n# ").append(option_help(row));
    std::string takes = settings_takes(row);
    if (!takes.empty()) text.append(": ").append(takes);
    text.append("\n").append(row.name).append(" = ").append(shown_value(row, defaults));
    text += "\n";
  }
  return text;
}

void load_settings(const std::string& path, Options* options,
                   std::vector<std::string>* complaints) {
  SmallFile file = read_small_file(path);
  if (file.outcome == SmallFile::Outcome::kMissing) return;
  if (file.outcome == SmallFile::Outcome::kRefused) {
    // The message holds only if the caller passes an Options still at its defaults, since *options
    // is left as it came.
    complaints->push_back(file.reason + "; playing with the defaults");
    return;
  }
  apply_settings(file.text, path, options, complaints);
}

Options options_for_run(int argc, const char* const* argv, const Options& command_line,
                        const std::string& path, std::vector<std::string>* complaints) {
  if (command_line.headless || path.empty()) return command_line;
  // command_line cannot simply be copied over the file's values, as it does not show which options
  // were typed: with "scale = 5" in the file and no --scale, its 3 would replace the 5. Parsing
  // argv again over from_file changes just what was typed.
  Options from_file;
  load_settings(path, &from_file, complaints);
  // It parsed alone; over other values it parses the same, so this cannot refuse it.
  ParsedOptions parsed = parse_options(argc, argv, from_file);
  return parsed.options.value_or(command_line);
}

bool write_settings_once(const std::string& path, std::string* error) {
  struct stat info {};
  // lstat, not stat, so that a symbolic link pointing nowhere still counts as a file and is left
  // alone. Any failure but ENOENT, such as a folder that may not be searched, also returns true
  // with nothing written and *error untouched.
  if (path.empty() || ::lstat(path.c_str(), &info) == 0 || errno != ENOENT) return true;
  return write_with_folder(path, default_settings_text(), error);
}

}  // namespace host
