#pragma once
// The small text files the program reads beside its own (its settings, the desktop's
// user-dirs.dirs): each a few lines, read whole. Whatever is at the path, the read
// ends at once: it is opened without waiting (a named pipe with no writer would hold
// open() for ever) and without becoming the controlling terminal, only a regular file
// is read (checked on what was opened, so nothing swapped in between gets through),
// and no more than a small file's size is taken (/dev/zero, a file of holes). What is
// not read says why in one line, and the caller plays on with its defaults.

#include <cstddef>
#include <string>

namespace host {

// A settings file is a dozen lines, user-dirs.dirs a dozen more; nothing a person
// writes by hand for these comes near.
inline constexpr size_t kMaxSmallFileBytes = 64 * 1024;

struct SmallFile {
  enum class Outcome {
    kRead,     // `text` is the whole file
    kMissing,  // nothing is there (ENOENT): the caller's first-start case
    kRefused,  // something is there that is not read: `reason` says what and why
  };
  Outcome outcome = Outcome::kMissing;
  std::string text;
  // For kMissing and kRefused, one line naming the file: "cannot read 'PATH': ...",
  // "'PATH' is a named pipe, not a file", "'PATH' is larger than 64 KiB ...".
  std::string reason;
};

SmallFile read_small_file(const std::string& path, size_t max_bytes = kMaxSmallFileBytes);

}  // namespace host
