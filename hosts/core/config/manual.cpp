/*
 * Turns the option and control tables into roff text and puts it into the manual page's template.
 * fill_manual copies the page line by line and, at a marker line, calls the generator that kParts
 * pairs with it; heading and roff_dashes shape the names for the generators.
 */
#include "hosts/core/config/manual.h"

#include <vector>

#include "hosts/core/config/controls.h"
#include "hosts/core/config/option_table.h"

namespace host {

namespace {

// roff takes a plain '-' for a hyphen that may break a line; an option's dashes are
// minus signs, which a reader types.
std::string roff_dashes(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    if (c == '-') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Picks the macro by the form of the value: none gives a bold name, with the alias after a roman
// comma; a list with bars gives bold choices; a plain word such as FILE is set in italics after
// the name.
std::string heading(const OptionRow& row) {
  const std::string name = "\\-\\-" + roff_dashes(row.name);
  if (row.value.empty()) {
    if (row.alias.empty()) return ".B " + name;
    return ".BR " + name + " \", \" " + roff_dashes(row.alias);
  }
  if (row.value.find('|') != std::string_view::npos) {
    // The choices in bold, the bars between them not.
    std::string choices(row.value);
    // The inserted text holds a bar itself, so the search resumes 3 characters on, past it;
    // otherwise the loop would find the same bar for ever. In software|sdl the bar is at 8 and the
    // next search starts at 11, the s of sdl.
    for (size_t bar = choices.find('|'); bar != std::string::npos;
         bar = choices.find('|', bar + 3)) {
      choices.replace(bar, 1, " | ");
    }
    return ".BR " + name + " \" \" " + choices;
  }
  return ".BI " + name + " \" " + std::string(row.value) + "\"";
}

char capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

struct Part {
  std::string_view marker;
  std::string (*text)();
};

const Part kParts[] = {
    {".\\\" [the option table]", manual_options},
    {".\\\" [the controls table]", manual_controls},
    {".\\\" [the settings keys]", manual_settings_keys},
};

}  // namespace

std::string manual_options() {
  std::string text;
  for (const OptionRow& row : option_table()) {
    if ((row.sources & kFromCommandLine) == 0) continue;
    text += ".TP\n" + heading(row) + "\n" + std::string(row.manual);
    // The text of such a row has no full stop of its own: the range and the default, taken from a
    // fresh Options, complete the sentence.
    if (row.range_shown) {
      text += ", " + std::to_string(row.low) + " to " + std::to_string(row.high) + " (" +
              shown_value(row, Options{}) + ").";
    }
    text += "\n";
  }
  return text;
}

std::string manual_controls() {
  std::string text;
  bool first = true;
  for (const Control& control : controls()) {
    if ((control.places & kInWindow) == 0) continue;
    // Wide enough for the longest name, so that every text starts in one column.
    text += first ? ".TP 20\n" : ".TP\n";
    first = false;
    std::string does(control.does);
    does[0] = capital(does[0]);
    text += ".B " + roff_dashes(control.name) + "\n" + does + ".\n";
  }
  return text;
}

std::string manual_settings_keys() {
  std::vector<std::string> keys;
  for (const OptionRow& row : option_table()) {
    if ((row.sources & kFromSettings) != 0) keys.push_back(roff_dashes(row.name));
  }
  if (keys.empty()) return "";
  if (keys.size() == 1) return ".B " + keys[0] + "\n";
  // .BR alternates bold and roman: the keys bold, the commas between them not.
  std::string text = ".BR";
  // The last key is left for the line after "and". With three keys, a comma follows the first and
  // none the second.
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    text += " " + keys[i];
    if (i + 2 < keys.size()) text += " \", \"";
  }
  return text + "\nand\n.B " + keys.back() + "\n";
}

std::optional<std::string> fill_manual(std::string_view page, std::string* error) {
  std::string filled;
  std::vector<int> found(std::size(kParts), 0);
  while (!page.empty()) {
    size_t end = page.find('\n');
    std::string_view line = page.substr(0, end);
    // A last line without a newline leaves page empty, which ends the loop; the output still gets
    // its newline.
    page = end == std::string_view::npos ? std::string_view{} : page.substr(end + 1);
    bool replaced = false;
    for (size_t i = 0; i < std::size(kParts); ++i) {
      // The whole line must match, so a trailing space makes a marker go unseen.
      if (line != kParts[i].marker) continue;
      filled += kParts[i].text();
      ++found[i];
      replaced = true;
    }
    if (!replaced) filled.append(line).append("\n");
  }
  for (size_t i = 0; i < std::size(kParts); ++i) {
    if (found[i] != 1) {
      *error = "the line '" + std::string(kParts[i].marker) + "' is there " +
               std::to_string(found[i]) + " times, not once";
      return std::nullopt;
    }
  }
  return filled;
}

}  // namespace host
