// fill_manual PAGE.in PAGE: the manual page with its lists filled in from the
// program's tables (hosts/core/config/manual.h). Run by the build.
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "hosts/core/config/manual.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: fill_manual PAGE.in PAGE\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream page;
  page << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "fill_manual: cannot read '%s'\n", argv[1]);
    return 1;
  }
  std::string error;
  std::optional<std::string> filled = host::fill_manual(page.str(), &error);
  if (!filled.has_value()) {
    std::fprintf(stderr, "fill_manual: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << *filled;
  out.close();
  if (!out) {
    std::fprintf(stderr, "fill_manual: cannot write '%s'\n", argv[2]);
    return 1;
  }
  return 0;
}
