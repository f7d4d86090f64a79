#pragma once
// The game's own small files among the player's others: the settings (settings.h) and
// the window's kept size (window_state.h). Both live in a folder the base directory
// rules name, both are lines of "key = value" with comments, and both are written
// whole; what each key means is theirs.
//
// A line is trimmed of blanks (spaces, tabs, a CR from a file written on Windows); a
// blank line or one starting with '#' says nothing. A UTF-8 byte order mark at the
// very start, which some editors write, is no part of the first line.

#include <functional>
#include <string>
#include <string_view>

namespace host {

// The folder the environment's value names (XDG_CONFIG_HOME, XDG_STATE_HOME), else
// $HOME/`under_home`; "" when neither is an absolute path (the base directory rules
// ignore relative ones).
std::string base_folder(const char* from_environment, const char* home,
                        std::string_view under_home);

// base_folder()/brombel/`file_name` for the environment's `variable` and HOME; "" when
// there is no folder.
std::string game_file_path(const char* variable, std::string_view under_home,
                           std::string_view file_name);

struct KeyValueLine {
  int number = 0;          // from 1
  std::string_view key;    // the whole line when it has no '='
  std::string_view value;  // empty when it has none
  bool has_equals = false;
};

// Each line of `text` that says something, in order, until `take` returns false.
void for_each_key_value(std::string_view text,
                        const std::function<bool(const KeyValueLine&)>& take);

// What a line without '=' gets: "expected key = value, found 'LINE'".
std::string expected_key_value(const KeyValueLine& line);

// "PATH:LINE: " before what is wrong with the line.
std::string where(const std::string& path, const KeyValueLine& line);

// Writes `text` to `path` whole (files/output_file.h), making its folder first: the
// first time, the game's folder is not there yet.
bool write_with_folder(const std::string& path, std::string_view text, std::string* error);

}  // namespace host
