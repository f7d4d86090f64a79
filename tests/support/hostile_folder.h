#pragma once
// A folder whose name a terminal would take for orders (retitle its window, turn its
// text red), named by an environment variable as a player's XDG_CONFIG_HOME might be
// (or by none, for a name from a file), and the check that every message about a file
// in it shows the name escaped.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_files.h"

namespace test {

class HostileFolder {
 public:
  HostileFolder(const TempDir& in, const char* variable)
      : path(in.file("\x1b]0;PWNED\a\x1b[31m")),
        shown(in.path() + "/\\x1b]0;PWNED\\x07\\x1b[31m"),
        variable_(variable) {
    ::mkdir(path.c_str(), 0755);
    if (variable != nullptr) ::setenv(variable, path.c_str(), 1);
  }
  ~HostileFolder() {
    if (variable_ != nullptr) ::unsetenv(variable_);
  }
  HostileFolder(const HostileFolder&) = delete;
  HostileFolder& operator=(const HostileFolder&) = delete;

  const std::string path;   // as the environment gives it
  const std::string shown;  // as a message must show it

 private:
  const char* variable_;
};

struct ShownCase {
  const char* name;
  std::function<void(const std::string& folder)> make;  // what the game's folder holds
  std::function<std::string()> message;                 // what the game says of it
  std::string said;                                     // how that begins
};

// Whether a terminal shown `message` would find no order in it: no ESC, no BEL.
inline bool obeys_no_order(const std::string& message) {
  return message.find_first_of("\x1b\a") == std::string::npos;
}

// Each case on a fresh `folder`: its message begins as it says, with no control byte.
inline void expect_shown_escaped(const std::string& folder, const std::vector<ShownCase>& cases) {
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder);
    c.make(folder);
    const std::string message = c.message();
    EXPECT_TRUE(message.starts_with(c.said)) << message;
    EXPECT_TRUE(obeys_no_order(message)) << message;
  }
}

}  // namespace test
