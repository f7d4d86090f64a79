#include "hosts/window/screenshot_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hosts/common/picture.h"

namespace host {

namespace {

constexpr int kMaxSameSecond = 1000;  // brombel-...-2.png up to -1000.png

std::string stamp(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

std::optional<std::string> save_screenshot(const pc::Machine& machine, const std::string& dir,
                                           std::time_t now, std::string* error) {
  std::string base = (dir.empty() ? "" : dir + "/") + "brombel-" + stamp(now);
  for (int n = 1; n <= kMaxSameSecond; ++n) {
    std::string path = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
    // The name is taken by creating the file; the picture then replaces that empty file.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      *error = "cannot write '" + path + "': " + std::strerror(errno);
      return std::nullopt;
    }
    ::close(fd);
    if (!write_screenshot_png(machine, path, error)) {
      ::unlink(path.c_str());
      return std::nullopt;
    }
    return path;
  }
  *error = "too many screenshots named " + base + "-N.png";
  return std::nullopt;
}

void save_screenshot_and_report(const pc::Machine& machine) {
  std::string error;
  if (std::optional<std::string> path = save_screenshot(machine, "", std::time(nullptr), &error)) {
    std::fprintf(stderr, "brombel: saved screenshot %s\n", path->c_str());
  } else {
    std::fprintf(stderr, "brombel: cannot save a screenshot in the working directory: %s\n",
                 error.c_str());
  }
}

}  // namespace host
