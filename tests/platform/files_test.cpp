// The game's file names: DOS form, relative to the working directory, read from the
// data folders when the working directory lacks them, never anywhere else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/services.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

// A scratch tree: work/ is the working directory while the test runs, data/ and
// data2/ can serve as data folders, and above work/ sit files a name must not reach.
class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root.file("work"));
    fs::create_directories(root.file("data"));
    fs::create_directories(root.file("data2"));
    saved_cwd = fs::current_path();
    fs::current_path(root.file("work"));
    pc::run().data_dirs.clear();
  }
  void TearDown() override {
    pc::run().data_dirs.clear();
    fs::current_path(saved_cwd);
  }

  // Writes `bytes` to root/relative, making the folders on the way.
  void put(const std::string& relative, const std::string& bytes) {
    fs::path path = root.file(relative);
    fs::create_directories(path.parent_path());
    test::write_file(path.string(), bytes);
  }

  // What reading `dos_name` gives: its bytes, or nothing when it does not open.
  std::optional<std::string> read(const std::string& dos_name, const char* mode = "rb") {
    FILE* file = pc::open_file(dos_name.c_str(), mode);
    if (file == nullptr) return std::nullopt;
    std::string bytes;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) bytes += static_cast<char>(c);
    std::fclose(file);
    return bytes;
  }

  test::TempDir root;
  fs::path saved_cwd;
};

TEST_F(Files, DosNamesAreFoldersOfTheWorkingDirectory) {
  put("work/rawfiler/brombel.raw", "logo");
  put("work/top.dat", "top");
  struct Case {
    const char* dos_name;
    const char* bytes;
  };
  const Case cases[] = {
      {"rawfiler\\brombel.raw", "logo"},
      {"rawfiler/brombel.raw", "logo"},
      {".\\rawfiler\\brombel.raw", "logo"},
      {"rawfiler\\.\\brombel.raw", "logo"},
      {"top.dat", "top"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.dos_name), c.bytes) << c.dos_name;
  }
}

TEST_F(Files, AFolderNamedLikeTheFileIsNotOpened) {
  fs::create_directories(root.file("work/rawfiler/brombel.raw"));
  EXPECT_EQ(read("rawfiler\\brombel.raw"), std::nullopt);
  // Nor in a data folder.
  fs::create_directories(root.file("data/rawfiler/brombel.raw"));
  pc::run().data_dirs = {root.file("data")};
  EXPECT_EQ(read("rawfiler\\brombel.raw"), std::nullopt);
}

TEST_F(Files, NamesThatLeaveTheFolderAreRefused) {
  // Every name below would reach a real file if it were followed.
  put("secret", "outside");
  put("work/rawfiler/secret", "inside");
  put("work/C:secret", "drive");
  put("work/c:/secret", "drive");
  const std::string rooted = root.file("secret");
  std::string rooted_dos = rooted;
  for (char& c : rooted_dos) c = c == '/' ? '\\' : c;
  const std::vector<std::string> names = {
      "..\\secret",
      "../secret",
      "rawfiler\\..\\..\\secret",
      "rawfiler\\..\\rawfiler\\secret",
      rooted,
      rooted_dos,
      "C:secret",
      "c:\\secret",
  };
  // Not through a data folder either, whose parent holds the file too.
  put("data/secret", "data");
  fs::create_directories(root.file("data/rawfiler"));
  pc::run().data_dirs = {root.file("data/rawfiler")};
  for (const std::string& name : names) {
    EXPECT_EQ(read(name), std::nullopt) << name;
    FILE* written = pc::open_file(name.c_str(), "wb");
    EXPECT_EQ(written, nullptr) << name;
    if (written != nullptr) std::fclose(written);
  }
  EXPECT_EQ(test::read_file(root.file("secret")), "outside");
  EXPECT_EQ(test::read_file(root.file("work/rawfiler/secret")), "inside");
}

TEST_F(Files, DataFoldersServeReadsTheWorkingDirectoryCannot) {
  put("data2/rawfiler/brombel.raw", "installed");
  put("data/other.dat", "first folder");
  pc::run().data_dirs = {root.file("data"), root.file("data2")};
  // The first data folder that has the file gives it.
  EXPECT_EQ(read("rawfiler\\brombel.raw"), "installed");
  EXPECT_EQ(read("rawfiler\\brombel.raw", "r"), "installed");
  // A copy in the working directory wins.
  put("work/rawfiler/brombel.raw", "own");
  EXPECT_EQ(read("rawfiler\\brombel.raw"), "own");
}

TEST_F(Files, WritingNeverGoesToADataFolder) {
  put("data/out.dat", "installed");
  pc::run().data_dirs = {root.file("data")};
  // Opens that may change the file look in the working directory only.
  EXPECT_EQ(read("out.dat", "r+b"), std::nullopt);
  for (const char* mode : {"wb", "ab", "w+b"}) {
    FILE* file = pc::open_file("out.dat", mode);
    ASSERT_NE(file, nullptr) << mode;
    std::fputs("new", file);
    std::fclose(file);
    EXPECT_EQ(test::read_file(root.file("work/out.dat")), "new") << mode;
    EXPECT_EQ(test::read_file(root.file("data/out.dat")), "installed") << mode;
    fs::remove(root.file("work/out.dat"));
  }
  // A folder the working directory lacks is not made, nor found in the data folder.
  put("data/saves/game.sav", "installed");
  EXPECT_EQ(pc::open_file("saves\\game.sav", "wb"), nullptr);
  EXPECT_FALSE(test::file_exists(root.file("work/saves")));
  EXPECT_EQ(test::read_file(root.file("data/saves/game.sav")), "installed");
}

// errno after a failed open: "not found" only when no place has the file, whatever a
// look on the way met (a file where a folder goes, a folder where the file goes).
TEST_F(Files, AFileInNoPlaceIsNotFoundWhateverTheLooksMet) {
  put("work/rawfiler", "a file where the folder goes");
  fs::create_directories(root.file("data/rawfiler/brombel.raw"));
  pc::run().data_dirs = {root.file("data")};
  for (const char* name : {"rawfiler\\brombel.raw", "..\\secret", ""}) {
    errno = 0;
    EXPECT_EQ(pc::open_file(name, "rb"), nullptr) << name;
    EXPECT_EQ(errno, ENOENT) << name << ": " << std::strerror(errno);
  }
}

}  // namespace
