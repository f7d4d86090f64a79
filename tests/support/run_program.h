#pragma once
// Runs the brombel program as a user would, and keeps what it printed.

#include <string>
#include <vector>

#include "tests/support/temp_files.h"

namespace test {

struct ProgramResult {
  int exit_status = -1;  // 128 + N when killed by signal N
  std::string out;
  std::string err;
};

// Runs `args` (args[0] is the program) in `cwd` with no standard input.
ProgramResult run_program(const std::vector<std::string>& args, const std::string& cwd);

}  // namespace test
