#include "hosts/core/run/logo_check.h"

#include <cstdio>
#include <filesystem>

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
  std::string places;
  auto add = [&](const std::string& dir) {
    if (!places.empty()) places += ", ";
    places += dir + "/" + kLogoPath;
  };
  std::error_code ec;
  std::filesystem::path working_dir = std::filesystem::current_path(ec);
  add(ec ? std::string(".") : working_dir.string());
  for (const std::string& dir : pc::run().data_dirs) add(dir);
  return "no logo: looked for " + places + "; playing without it";
}

}  // namespace host
