/*
 * Saves the machine's picture as a PNG named after the local time, in a chosen folder or one found
 * from the user's settings. save_screenshot_and_report settles the folder first, going through
 * default_screenshot_dir and the user-dirs parser when none was chosen, then has save_screenshot
 * claim a free name and write the picture. Failures come back as text through the out-parameters,
 * and the outcome is printed on stderr.
 */
#include "hosts/window/screenshot_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "hosts/captures/picture.h"
#include "hosts/core/config/settings.h"
#include "hosts/core/files/quoted.h"
#include "hosts/core/files/small_file.h"

namespace host {

namespace {

constexpr int kMaxSameSecond = 1000;  // brombel-...-2.png up to -1000.png
constexpr std::string_view kPicturesKey = "XDG_PICTURES_DIR=";
constexpr std::string_view kGameFolder = "Brombel";
constexpr std::string_view kUserDirsName = "user-dirs.dirs";

std::string stamp(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// A shell word as user-dirs.dirs writes it: in double quotes, where a backslash keeps
// the next character; or bare, up to a blank. Nothing when a quote is left open.
std::optional<std::string> shell_word(std::string_view text) {
  std::string word;
  if (text.starts_with('"')) {
    for (size_t i = 1; i < text.size(); ++i) {
      if (text[i] == '"') return word;
      // A backslash at the very end has nothing to keep; the quote is still open then, so the
      // result is nothing anyway.
      if (text[i] == '\\' && i + 1 < text.size()) ++i;
      word += text[i];
    }
    return std::nullopt;
  }
  return std::string(text.substr(0, text.find_first_of(" \t")));
}

// A lone "/" stays, since stripping it would leave no path at all.
std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::optional<std::string> pictures_dir_in_user_dirs(std::string_view user_dirs_text,
                                                     const std::string& home) {
  std::optional<std::string> found;
  // The file is read by a shell (xdg-user-dir sources it): the last line that sets
  // the name counts.
  while (!user_dirs_text.empty()) {
    size_t end = user_dirs_text.find('\n');
    std::string_view line = user_dirs_text.substr(0, end);
    // A last line without a newline leaves nothing to read, which ends the loop.
    user_dirs_text =
        end == std::string_view::npos ? std::string_view{} : user_dirs_text.substr(end + 1);
    // A blank line gives npos here; the size caps it, so the whole line is removed and the key
    // test fails.
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    if (!line.starts_with(kPicturesKey)) continue;
    std::optional<std::string> value = shell_word(line.substr(kPicturesKey.size()));
    if (!value.has_value()) continue;
    // Only the two forms the file's rules allow: "$HOME/..." and an absolute path.
    std::string path = *value;
    for (std::string_view name : {"$HOME", "${HOME}"}) {
      // The slash is part of the test so that a longer name such as $HOMEWORK is not taken for
      // $HOME.
      if (path == name || path.starts_with(std::string(name) + "/")) {
        // Without a home the path becomes empty and fails the test for an absolute path below, so
        // the line counts for nothing.
        path = home.empty() ? "" : home + path.substr(name.size());
        break;
      }
    }
    // A relative path is passed over, and a value found on an earlier line stands.
    if (path.starts_with('/')) found = without_trailing_slashes(path);
  }
  return found;
}

// Tries the user-dirs file, then the environment's pictures folder, then Pictures under the home;
// the first that gives an absolute path wins. Returns an empty string when none does. `skipped` is
// written only when the file was refused, and may be null.
std::string default_screenshot_dir(const char* home, const char* xdg_config_home,
                                   const char* xdg_pictures_dir, std::string* skipped) {
  // A relative HOME counts as none.
  std::string home_dir = home != nullptr && home[0] == '/' ? without_trailing_slashes(home) : "";
  std::optional<std::string> pictures;
  if (std::string config = config_home(xdg_config_home, home); !config.empty()) {
    // Read at every F12, on the game's own thread: the reader never waits.
    SmallFile user_dirs = read_small_file(config + "/" + std::string(kUserDirsName));
    if (user_dirs.outcome == SmallFile::Outcome::kRead) {
      pictures = pictures_dir_in_user_dirs(user_dirs.text, home_dir);
    } else if (user_dirs.outcome == SmallFile::Outcome::kRefused && skipped != nullptr) {
      *skipped = user_dirs.reason;
    }
  }
  if (!pictures.has_value() && xdg_pictures_dir != nullptr && xdg_pictures_dir[0] == '/') {
    pictures = without_trailing_slashes(xdg_pictures_dir);
  }
  if (!pictures.has_value() && !home_dir.empty()) pictures = home_dir + "/Pictures";
  if (!pictures.has_value()) return {};
  // A pictures folder of "/" gives "/Brombel", not "//Brombel".
  return (*pictures == "/" ? "" : *pictures) + "/" + std::string(kGameFolder);
}

std::optional<std::string> save_screenshot(const pc::Machine& machine, const std::string& dir,
                                           std::time_t now, std::string* error) {
  std::error_code ec;
  // A folder that already exists is no error here.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    *error = "cannot make the folder " + quote(dir, kWhole) + ": " + ec.message();
    return std::nullopt;
  }
  std::string base = dir + "/brombel-" + stamp(now);
  // The first try has no number, so a second picture in the same second ends in -2.
  for (int n = 1; n <= kMaxSameSecond; ++n) {
    std::string path = base;
    if (n > 1) path.append("-").append(std::to_string(n));
    path.append(".png");
    // The name is taken by creating the file; the picture then replaces that empty file.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // O_EXCL makes the check and the creation one step, so two processes cannot both take a name;
    // the loser moves on to the next number. Other errors would not go away with another name, so
    // they end the attempt.
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      *error = "cannot write " + quote(path, kWhole) + ": " + std::strerror(errno);
      return std::nullopt;
    }
    ::close(fd);
    // On failure the file that held the name is removed, so no empty picture is left behind.
    if (!write_screenshot_png(machine, path, error)) {
      ::unlink(path.c_str());
      return std::nullopt;
    }
    return path;
  }
  *error = "too many screenshots named " + escaped(base, kWhole) + "-N.png";
  return std::nullopt;
}

void save_screenshot_and_report(const pc::Machine& machine,
                                const std::optional<std::string>& chosen_dir) {
  std::string skipped;
  std::string dir =
      chosen_dir.has_value()
          ? *chosen_dir
          : default_screenshot_dir(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"),
                                   std::getenv("XDG_PICTURES_DIR"), &skipped);
  // Stays empty when a folder was chosen, as the search is not run then. A refused file is only
  // reported: the search has already gone on to the other sources.
  if (!skipped.empty()) {
    std::fprintf(stderr, "brombel: %s; finding the pictures folder without it\n", skipped.c_str());
  }
  if (dir.empty()) {
    std::fprintf(stderr,
                 "brombel: cannot save a screenshot: HOME is not set; name a folder with "
                 "--screenshot-dir\n");
    return;
  }
  std::string error;
  if (std::optional<std::string> path = save_screenshot(machine, dir, std::time(nullptr), &error)) {
    std::fprintf(stderr, "brombel: saved screenshot %s\n", escaped(*path, kWhole).c_str());
  } else {
    std::fprintf(stderr, "brombel: cannot save a screenshot: %s\n", error.c_str());
  }
}

}  // namespace host
