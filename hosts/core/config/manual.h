#pragma once
// The parts of the manual page (dist/brombel.6.in) that are lists of the tables: the
// OPTIONS from the option table, the CONTROLS of the window from the controls table,
// the settings file's keys. The page's own text stands around them; the build fills
// them in (dist/fill_manual.cpp), each at a comment line of its own:
//   .\" [the option table]     .\" [the controls table]     .\" [the settings keys]

#include <optional>
#include <string>
#include <string_view>

namespace host {

// A tagged paragraph (.TP) for each option of the command line.
std::string manual_options();

// A tagged paragraph for each control of the window.
std::string manual_controls();

// The settings file's keys in bold, as a sentence lists them ("a, b and c").
std::string manual_settings_keys();

// `page` with each of the three comment lines replaced by its part; nothing, with
// *error saying which, when one of them is not there exactly once.
std::optional<std::string> fill_manual(std::string_view page, std::string* error);

}  // namespace host
