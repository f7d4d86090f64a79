// The files a run writes: whole or not at all, and checked before the run starts
// without leaving anything behind.
#include "hosts/core/files/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_files.h"

namespace host {
namespace {

using test::folder_entries;
using test::read_file;
using test::write_file;

std::vector<uint8_t> bytes_of(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// The check alone, its file let go at once.
bool check_writable(const std::string& path, std::string* error) {
  OutputFile file;
  return file.check(path, error);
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
  EXPECT_EQ(folder_entries(dir_.path()), std::vector<std::string>{"frame.raw"});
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
    EXPECT_EQ(folder_entries(dir_.path()), std::vector<std::string>{"taken"}) << c.path;
    EXPECT_TRUE(folder_entries(file("taken")).empty()) << c.path;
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
    EXPECT_EQ(folder_entries(dir_.path()), std::vector<std::string>{"old.bin"}) << path;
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
  EXPECT_EQ(folder_entries(dir_.path()), std::vector<std::string>{"kept.demo"});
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
  EXPECT_EQ(folder_entries(dir_.path()), std::vector<std::string>{"read-only.png"});
}

// What is at the path decides how it is written; whatever it is stays what it was.
TEST_F(OutputFileTest, AnExistingFileKeepsItsModeItsLinksAndItsPlace) {
  struct Case {
    const char* what;
    std::string path;                   // written to
    std::string holds;                  // the file that must get the content
    std::vector<std::string> names;     // every name the folder must still hold
    std::function<void()> make;         // what is there before
    std::function<void(Case&)> verify;  // what must hold after, beyond the content
  };
  auto mode_of = [](const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
  };
  auto is_link = [](const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
  };
  std::vector<Case> cases;
  cases.push_back({"a file of mode 0600 stays 0600",
                   file("private.bin"),
                   file("private.bin"),
                   {"private.bin"},
                   [&] {
                     write_file(file("private.bin"), "old");
                     ::chmod(file("private.bin").c_str(), 0600);
                   },
                   [&](Case& c) { EXPECT_EQ(mode_of(c.path), 0600u) << c.what; }});
  cases.push_back({"a symbolic link stays a link, its file gets the content",
                   file("latest.png"),
                   file("shot-1.png"),
                   {"latest.png", "shot-1.png"},
                   [&] {
                     write_file(file("shot-1.png"), "old");
                     ASSERT_EQ(::symlink("shot-1.png", file("latest.png").c_str()), 0);
                   },
                   [&](Case& c) { EXPECT_TRUE(is_link(c.path)) << c.what; }});
  cases.push_back({"a hard link still shares the file",
                   file("a.bin"),
                   file("b.bin"),
                   {"a.bin", "b.bin"},
                   [&] {
                     write_file(file("a.bin"), "old and longer than the new");
                     ASSERT_EQ(::link(file("a.bin").c_str(), file("b.bin").c_str()), 0);
                   },
                   [&](Case& c) {
                     struct stat a {
                     }, b{};
                     ASSERT_EQ(::stat(c.path.c_str(), &a), 0);
                     ASSERT_EQ(::stat(c.holds.c_str(), &b), 0);
                     EXPECT_EQ(a.st_ino, b.st_ino) << c.what;
                     EXPECT_EQ(a.st_nlink, 2u) << c.what;
                   }});
  // The temporary file beside it must not need a longer name than the file's own.
  const std::string longest(255, 'n');
  cases.push_back({"a name as long as a folder takes",
                   file(longest),
                   file(longest),
                   {longest},
                   [] {},
                   [](Case&) {}});
  for (Case& c : cases) {
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directory(dir_.path());
    c.make();
    std::string error;
    EXPECT_TRUE(check_writable(c.path, &error)) << c.what << ": " << error;
    EXPECT_TRUE(write_file_whole(c.path, bytes_of("new"), &error)) << c.what << ": " << error;
    EXPECT_EQ(read_file(c.holds), "new") << c.what;
    c.verify(c);
    std::vector<std::string> names = c.names;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(folder_entries(dir_.path()), names) << c.what;
  }
}

// The name of the one file a write of `path` (new) makes beside it before the rename,
// as the folder saw it made: the writer's next names follow it.
std::string temp_name_of_a_write(const std::string& folder, const std::string& path) {
  int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  EXPECT_GE(watch, 0) << std::strerror(errno);
  EXPECT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0) << std::strerror(errno);
  std::string error;
  EXPECT_TRUE(write_file_whole(path, bytes_of("first"), &error)) << error;
  alignas(struct inotify_event) char events[4096];
  ssize_t size = ::read(watch, events, sizeof events);
  ::close(watch);
  std::vector<std::string> made;
  for (ssize_t at = 0; at < size;) {
    const auto* event = reinterpret_cast<const struct inotify_event*>(events + at);
    if (event->len > 0) made.emplace_back(event->name);
    at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
  }
  EXPECT_EQ(made.size(), 1u);
  return made.empty() ? std::string() : made.back();
}

// Someone's files under the very names the writer would pick next (another run with
// our process number before a reboot, a user's own): the writer passes them by, writes
// all the same and leaves every one as it was.
TEST_F(OutputFileTest, TheWriterPassesByFilesUnderItsNextTemporaryNamesAndChangesNone) {
  constexpr int kTaken = 12;  // fewer than the writer tries
  for (bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "a file there already" : "no file there yet");
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directory(dir_.path());
    const std::string path = file("shot.png");
    const std::string seen = temp_name_of_a_write(dir_.path(), path);
    ASSERT_FALSE(seen.empty());
    if (!exists) std::filesystem::remove(path);
    const size_t dash = seen.rfind('-');
    ASSERT_NE(dash, std::string::npos) << seen;
    const uint64_t used = std::stoull(seen.substr(dash + 1));
    std::vector<std::string> names = {"shot.png"};
    // From the name just used on: a writer that went back to it would fail here too.
    for (int i = 1; i <= kTaken; ++i) {
      names.push_back(seen.substr(0, dash + 1) + std::to_string(used + i - 1));
      write_file(file(names.back()), "someone's file " + std::to_string(i));
    }
    std::string error;
    EXPECT_TRUE(check_writable(path, &error)) << error;
    ASSERT_TRUE(write_file_whole(path, bytes_of("new"), &error)) << error;
    EXPECT_EQ(read_file(path), "new");
    for (int i = 1; i <= kTaken; ++i) {
      EXPECT_EQ(read_file(file(names[i])), "someone's file " + std::to_string(i)) << names[i];
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(folder_entries(dir_.path()), names);
  }
}

// A FIFO is written into as a stream: what a reader gets is the content, whole.
TEST_F(OutputFileTest, AFifoIsWrittenIntoAndOneWithNoReaderIsRefusedInWords) {
  const std::string fifo = file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  EXPECT_FALSE(check_writable(fifo, &error));
  EXPECT_EQ(error, "cannot write '" + fifo + "': no program is reading the FIFO");

  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(check_writable(fifo, &error)) << error;
  EXPECT_TRUE(write_file_whole(fifo, bytes_of("through the pipe"), &error)) << error;
  char got[64] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 16);
  EXPECT_EQ(std::string(got), "through the pipe");
  ::close(reader);
  struct stat info {};
  ASSERT_EQ(::stat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "replaced by a plain file";
}

// The check opens a FIFO and keeps it open until the file is written: closed between
// the two, its reader would see the end of the file and go before the file came.
TEST_F(OutputFileTest, AFifoCheckedIsHeldOpenUntilItIsWritten) {
  const std::string fifo = file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  for (bool streamed : {false, true}) {
    SCOPED_TRACE(streamed ? "streamed" : "written whole");
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.check(fifo, &error)) << error;
    struct pollfd seen = {reader, POLLIN, 0};
    EXPECT_EQ(::poll(&seen, 1, 0), 0) << "the reader saw the end of the file";
    if (streamed) {
      ASSERT_TRUE(out.begin(&error)) << error;
      ASSERT_EQ(::write(out.fd(), "frame", 5), 5);
      ASSERT_TRUE(out.end(&error)) << error;
    } else {
      ASSERT_TRUE(out.write_whole(bytes_of("frame"), &error)) << error;
    }
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 5);
    EXPECT_EQ(std::string(got), "frame");
  }
  ::close(reader);
}

// A file written as the run goes is made beside the old one, which stays whole until
// the new one is done (or put in its place early, to be read as it grows); one given
// up leaves the old one and nothing beside it.
TEST_F(OutputFileTest, AStreamedFileTakesTheOldOnesPlaceOnlyWhenItIsDone) {
  enum class Then { kEnd, kPutInPlaceEarly, kDrop };
  struct Case {
    const char* what;
    bool old_file;
    Then then;
  };
  const Case cases[] = {
      {"ended over an old file", true, Then::kEnd},
      {"ended, new", false, Then::kEnd},
      {"put in place early", true, Then::kPutInPlaceEarly},
      {"given up over an old file", true, Then::kDrop},
      {"given up, new", false, Then::kDrop},
  };
  const std::string path = file("run.gif");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directory(dir_.path());
    if (c.old_file) {
      write_file(path, "old");
      ::chmod(path.c_str(), 0600);
    }
    const std::vector<std::string> before = folder_entries(dir_.path());
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.check(path, &error)) << error;
    ASSERT_TRUE(out.begin(&error)) << error;
    ASSERT_EQ(::write(out.fd(), "new", 3), 3);
    if (c.then == Then::kPutInPlaceEarly) {
      ASSERT_TRUE(out.put_in_place(&error)) << error;
      EXPECT_EQ(read_file(path), "new");
      ASSERT_EQ(::write(out.fd(), " and more", 9), 9);
      EXPECT_EQ(read_file(path), "new and more");
    } else if (c.old_file) {
      EXPECT_EQ(read_file(path), "old") << "the old file before the new one is done";
    } else {
      EXPECT_FALSE(std::filesystem::exists(path));
    }
    if (c.then == Then::kDrop) {
      out.drop();
      EXPECT_EQ(folder_entries(dir_.path()), before);
      if (c.old_file) {
        EXPECT_EQ(read_file(path), "old");
      }
      continue;
    }
    ASSERT_TRUE(out.end(&error)) << error;
    EXPECT_EQ(read_file(path), c.then == Then::kEnd ? "new" : "new and more");
    EXPECT_EQ(folder_entries(dir_.path()), std::vector<std::string>{"run.gif"});
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    if (c.old_file) {
      EXPECT_EQ(info.st_mode & 07777, 0600u) << "the old file's mode";
    }
  }
}

TEST_F(OutputFileTest, ADanglingLinkIsRefusedSayingWhereItPoints) {
  const std::string link = file("latest.png");
  ASSERT_EQ(::symlink("gone/shot.png", link.c_str()), 0);
  for (bool checking : {true, false}) {
    std::string error;
    EXPECT_FALSE(checking ? check_writable(link, &error)
                          : write_file_whole(link, bytes_of("x"), &error));
    EXPECT_EQ(error, "cannot write '" + link + "': the link points at nothing ('gone/shot.png')");
  }
}

// A full disk while a file is written in place (it has another name) leaves it whole.
TEST_F(OutputFileTest, AFileWrittenInPlaceThatCannotGrowIsLeftAsItWas) {
  write_file(file("a.bin"), "the previous picture");
  ASSERT_EQ(::link(file("a.bin").c_str(), file("b.bin").c_str()), 0);
  std::string error;
  bool written = true;
  {
    test::FileSizeLimit limit(100);
    ASSERT_TRUE(limit.active());
    written = write_file_whole(file("a.bin"), std::vector<uint8_t>(1000, 0x42), &error);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(error, "cannot write '" + file("a.bin") + "': " + std::strerror(EFBIG));
  EXPECT_EQ(read_file(file("b.bin")), "the previous picture");
}

// A file the user may write in a folder the user may not: the check and the write
// agree, and the file gets its picture. Root may write anywhere, so as root the case
// runs in a child that is nobody.
TEST_F(OutputFileTest, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
  const std::string folder = file("locked");
  std::filesystem::create_directory(folder);
  const std::string path = folder + "/shot.png";
  write_file(path, "old");
  ::chmod(path.c_str(), 0666);
  ::chmod(folder.c_str(), 0555);
  ::chmod(dir_.path().c_str(), 0755);
  auto check_and_write = [&] {
    std::string error;
    if (!check_writable(path, &error)) {
      std::fprintf(stderr, "check: %s\n", error.c_str());
      return false;
    }
    if (!write_file_whole(path, bytes_of("new"), &error)) {
      std::fprintf(stderr, "write: %s\n", error.c_str());
      return false;
    }
    return true;
  };
  if (::geteuid() == 0) {
    constexpr uid_t kNobody = 65534;
    EXPECT_EXIT(
        std::exit(::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 && check_and_write() ? 0 : 1),
        testing::ExitedWithCode(0), "");
  } else {
    EXPECT_TRUE(check_and_write());
  }
  EXPECT_EQ(read_file(path), "new");
  ::chmod(folder.c_str(), 0755);
}

}  // namespace
}  // namespace host
