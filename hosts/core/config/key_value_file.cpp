/*
 * Finds the folder for the game's small files, splits their text into keys and values, and writes
 * such a file back. game_file_path() reads the environment for base_folder() and passes its empty
 * result on as an empty path. for_each_key_value() hands each line to a callback as views into the
 * caller's text, so that text must outlive whatever use is made of them.
 */
#include "hosts/core/config/key_value_file.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>

#include "hosts/core/files/output_file.h"
#include "hosts/core/files/quoted.h"

namespace host {

namespace {

constexpr std::string_view kGameFolder = "brombel";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view trim(std::string_view text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string base_folder(const char* from_environment, const char* home,
                        std::string_view under_home) {
  // An unset, empty or relative value falls through to HOME: "conf" with the home "/h" and
  // `under_home` ".config" gives "/h/.config".
  if (from_environment != nullptr && from_environment[0] == '/') return from_environment;
  if (home != nullptr && home[0] == '/') return std::string(home) + "/" + std::string(under_home);
  return {};
}

std::string game_file_path(const char* variable, std::string_view under_home,
                           std::string_view file_name) {
  std::string folder = base_folder(std::getenv(variable), std::getenv("HOME"), under_home);
  if (folder.empty()) return {};
  return folder + "/" + std::string(kGameFolder) + "/" + std::string(file_name);
}

void for_each_key_value(std::string_view text,
                        const std::function<bool(const KeyValueLine&)>& take) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  KeyValueLine line;
  while (!text.empty()) {
    // Blank and comment lines are counted too, so the number where() prints is the one a text
    // editor shows.
    ++line.number;
    size_t end = text.find('\n');
    std::string_view trimmed = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    // The first '=' splits the line: "a = b=c" has the key "a" and the value "b=c".
    size_t equals = trimmed.find('=');
    line.has_equals = equals != std::string_view::npos;
    line.key = line.has_equals ? trim(trimmed.substr(0, equals)) : trimmed;
    line.value = line.has_equals ? trim(trimmed.substr(equals + 1)) : std::string_view{};
    if (!take(line)) return;
  }
}

std::string expected_key_value(const KeyValueLine& line) {
  return "expected key = value, found " + quote(line.key);
}

std::string where(const std::string& path, const KeyValueLine& line) {
  return escaped(path, kWhole) + ":" + std::to_string(line.number) + ": ";
}

bool write_with_folder(const std::string& path, std::string_view text, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // A folder that is already there is no error to create_directories(), so later writes pass here
  // too.
  if (ec) {
    *error = "cannot make the folder for " + quote(path, kWhole) + ": " + ec.message();
    return false;
  }
  return write_file_whole(
      path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

}  // namespace host
