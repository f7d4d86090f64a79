#pragma once
// Runs the brombel program as a user would, and keeps what it printed.

#include <string>
#include <vector>

namespace test {

struct ProgramResult {
  int exit_status = -1;  // 128 + N when killed by signal N
  std::string out;
  std::string err;
};

// Runs `args` (args[0] is the program) in `cwd` with no standard input.
ProgramResult run_program(const std::vector<std::string>& args, const std::string& cwd);

// A fresh empty folder under the system's temporary folder, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);

}  // namespace test
