#pragma once
// Scratch folders and whole-file reads and writes for tests.

#include <string>
#include <vector>

namespace test {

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
// The names in a folder, sorted: so a test can see that nothing was left behind.
std::vector<std::string> folder_entries(const std::string& folder);

}  // namespace test
