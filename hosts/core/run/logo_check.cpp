#include "hosts/core/run/logo_check.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "hosts/core/files/quoted.h"
#include "platform/run_context.h"
#include "platform/services.h"

namespace host {

namespace {
constexpr const char* kLogoPath = "rawfiler/brombel.raw";  // kLogoDosName in the host's form
}  // namespace

std::optional<std::string> missing_logo_message() {
  if (std::FILE* file = pc::open_file(kLogoDosName, "rb")) {
    std::fclose(file);
    return std::nullopt;
  }
  const int error_number = errno;
  std::vector<std::string> places;
  std::error_code ec;
  std::filesystem::path working_dir = std::filesystem::current_path(ec);
  places.push_back((ec ? std::string(".") : working_dir.string()) + "/" + kLogoPath);
  for (const std::string& dir : pc::run().data_dirs) places.push_back(dir + "/" + kLogoPath);
  const std::string reason = std::strerror(error_number);
  if (error_number != ENOENT) {
    // It is there and would not open: the first place that has it is the one the game
    // tried, as pc::open_file looks.
    for (const std::string& place : places) {
      struct stat info {};
      if (::stat(place.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        return "cannot open the logo " + quote(place, kWhole) + ": " + reason +
               "; playing without it";
      }
    }
    return "cannot open the logo: " + reason + "; playing without it";
  }
  std::string list;
  for (const std::string& place : places) {
    list += (list.empty() ? "" : ", ") + escaped(place, kWhole);
  }
  return "no logo: looked for " + list + "; playing without it";
}

}  // namespace host
