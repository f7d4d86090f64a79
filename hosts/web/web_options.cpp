#include "hosts/web/web_options.h"

#include <string>
#include <string_view>

#include "hosts/core/config/option_table.h"
#include "hosts/core/files/quoted.h"

namespace host {

namespace {

// An address can hold any byte (%0A, %1B, %7F): what a message echoes of it is
// escaped (hosts/core/files/quoted.h), as the option table's messages escape a value.
ParsedOptions refuse(std::string message) {
  return ParsedOptions{std::nullopt, std::move(message)};
}

std::string what_the_page_takes() { return "the page takes " + option_names(kFromPage); }

}  // namespace

ParsedOptions page_options(int argc, const char* const* argv) {
  if (argc % 2 == 0) return refuse("the page handed over a parameter without its value");
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string_view value = argv[i + 1];
    const OptionRow* row = find_page_parameter(name);
    if (row == nullptr) {
      if (find_option_row(name) != nullptr) {
        return refuse("the address asks for " + quote(name) + ", an option of the brombel " +
                      "program that the page does not take (" + what_the_page_takes() + ")");
      }
      return refuse("the address asks for " + quote(name) + ", which the page does not know (" +
                    what_the_page_takes() + ")");
    }
    std::string_view option_value = value;
    if (!row->page_switch_value.empty()) {
      if (value != "1") {
        return refuse(name + ": expected 1, found " + quote(value));
      }
      option_value = row->page_switch_value;
    }
    std::string error;
    if (!set_option(row->name, option_value, &options, &error)) {
      // The option table's messages name "--frames"; the address says "frames".
      const std::string label = "--" + std::string(row->name);
      if (error.starts_with(label)) error.replace(0, label.size(), name);
      return refuse(error);
    }
  }
  // Every run on the page records, so that any game can be saved or shared as a
  // replay; record=1 is still taken, and asks for nothing more.
  if (!options.record_path.has_value()) {
    options.record_path = std::string(find_option_row("record")->page_switch_value);
  }
  return ParsedOptions{options, ""};
}

}  // namespace host
