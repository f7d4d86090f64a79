// The files a run writes: whole or not at all, and checked before the run starts
// without leaving anything behind.
#include "hosts/core/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_files.h"

namespace host {
namespace {

using test::read_file;
using test::write_file;

// The names in a folder, so a test can see that nothing was left behind.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<uint8_t> bytes_of(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

class OutputFileTest : public testing::Test {
 protected:
  std::string file(const std::string& name) const { return dir_.file(name); }
  test::TempDir dir_;
};

TEST_F(OutputFileTest, WriteFileWholeMakesOrReplacesTheFileAndLeavesNothingElse) {
  const std::string path = file("frame.raw");
  std::string error;
  ASSERT_TRUE(write_file_whole(path, bytes_of("first"), &error)) << error;
  EXPECT_EQ(read_file(path), "first");
  write_file(path, std::string(100000, 'x'));
  ASSERT_TRUE(write_file_whole(path, bytes_of("second"), &error)) << error;
  EXPECT_EQ(read_file(path), "second");
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"frame.raw"});
}

TEST_F(OutputFileTest, WriteFileWholeRefusesWithPathAndReasonAndLeavesNothingBehind) {
  std::filesystem::create_directory(file("taken"));
  struct Case {
    std::string path;
    int error_number;
  };
  const Case cases[] = {
      {file("missing/out.bin"), ENOENT},
      {file("taken"), EISDIR},  // a folder stands where the file would go
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(write_file_whole(c.path, bytes_of("picture"), &error)) << c.path;
    EXPECT_EQ(error, "cannot write '" + c.path + "': " + std::strerror(c.error_number));
    EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"taken"}) << c.path;
    EXPECT_TRUE(entries(file("taken")).empty()) << c.path;
  }
}

// A write that fails half way leaves the old file as it was and no part-written file.
TEST_F(OutputFileTest, WriteFileWholeThatFailsHalfWayLeavesTheOldFileAlone) {
  const std::string old_path = file("old.bin");
  write_file(old_path, "the previous picture");
  const std::vector<uint8_t> large(1000, 0x42);
  for (const std::string& path : {old_path, file("new.bin")}) {
    std::string error;
    bool written = false;
    {
      test::FileSizeLimit limit(100);
      ASSERT_TRUE(limit.active());
      written = write_file_whole(path, large, &error);
    }
    EXPECT_FALSE(written) << path;
    EXPECT_EQ(error, "cannot write '" + path + "': " + std::strerror(EFBIG));
    EXPECT_EQ(read_file(old_path), "the previous picture");
    EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"old.bin"}) << path;
  }
}

// A device is written into, not replaced by a plain file.
TEST_F(OutputFileTest, WriteFileWholeWritesIntoWhatIsNotAPlainFile) {
  std::string error;
  ASSERT_TRUE(write_file_whole("/dev/null", bytes_of("picture"), &error)) << error;
  struct stat info {};
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
  EXPECT_FALSE(write_file_whole("/dev/full", bytes_of("picture"), &error));
  EXPECT_EQ(error, "cannot write '/dev/full': " + std::string(std::strerror(ENOSPC)));
}

TEST_F(OutputFileTest, CheckWritableAcceptsNewAndExistingFilesAndChangesNeither) {
  const std::string existing = file("kept.demo");
  write_file(existing, "contents that must survive");
  std::string error;
  EXPECT_TRUE(check_writable(file("new.png"), &error)) << error;
  EXPECT_TRUE(check_writable(existing, &error)) << error;
  EXPECT_EQ(read_file(existing), "contents that must survive");
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"kept.demo"});
}

TEST_F(OutputFileTest, CheckWritableRefusesWithPathAndReason) {
  const std::string read_only = file("read-only.png");
  write_file(read_only, "x");
  chmod(read_only.c_str(), 0444);
  struct Case {
    std::string path;
    int error_number;
    bool needs_permissions;  // root may write anywhere
  };
  const Case cases[] = {
      {file("missing/out.png"), ENOENT, false},
      {dir_.path(), EISDIR, false},
      {"", ENOENT, false},
      {read_only, EACCES, true},
  };
  for (const Case& c : cases) {
    if (c.needs_permissions && geteuid() == 0) continue;
    std::string error;
    EXPECT_FALSE(check_writable(c.path, &error)) << c.path;
    EXPECT_EQ(error, "cannot write '" + c.path + "': " + std::strerror(c.error_number));
  }
  EXPECT_FALSE(std::filesystem::exists(file("missing")));
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"read-only.png"});
}

}  // namespace
}  // namespace host
