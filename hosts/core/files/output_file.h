#pragma once
// The files a run writes (dumps, screenshots, GIFs, recordings), and the check before
// the run of every one, done the way the file will really be written, so that a run
// never plays to its end and then loses its picture.
//
// What is at the path decides the way:
//  - something that is not a plain file (a terminal, a FIFO, /dev/null), or a file that
//    is the program's own standard output or error (/dev/stdout, "> file"): written
//    into as a stream;
//  - a plain file, or none yet: written beside it and renamed over it, so that a
//    reader sees the old file or the new one, and a write that fails leaves the old
//    one whole and nothing beside it. An existing file keeps its mode and its
//    owner; a symbolic link stays a link, and the file it points at gets the new
//    content;
//  - a plain file with other hard links, or one whose folder cannot take a new file:
//    written in place; a file written whole takes its room first, so that a full disk
//    leaves it as it was.

#include <cstdint>
#include <span>
#include <string>

namespace host {

// One file a run writes, from the check before the run to its end. The check opens a
// stream (a FIFO, a device) and keeps it open until the file is written, so that a
// program reading a FIFO sees no end of file before the run's; a plain file is looked
// at and left as it was.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // as drop()

  // Whether a file can be written at `path` the way it will be; leaves no file behind
  // that was not there before, and changes none that was.
  bool check(const std::string& path, std::string* error);
  const std::string& path() const { return path_; }

  // The whole file at once (a dump, a screenshot), after check.
  bool write_whole(std::span<const uint8_t> bytes, std::string* error);

  // A file written as the run goes (a GIF, a recording), after check: begin() gives
  // fd() to write to, a new file beside the old one where the old one is replaced.
  // The old file stays whole until end() puts the new one in its place, or until
  // put_in_place() does so early, for a file that is read while it grows.
  bool begin(std::string* error);
  int fd() const { return fd_ >= 0 ? fd_ : stream_fd_; }
  bool put_in_place(std::string* error);
  bool end(std::string* error);
  // Closes what is open; a new file not yet in place goes, so that a failed or refused
  // one leaves nothing and the old file whole.
  void drop();

  // Why the last call that failed did (an errno), kept for the run's exit status: EPIPE
  // is a reader gone.
  int error_number() const { return error_number_; }

 private:
  friend bool write_file_whole(const std::string&, std::span<const uint8_t>, std::string*);
  enum class Way { kStream, kReplace, kInPlace };

  bool plan(const std::string& path, std::string* error);
  bool fail(int error_number, std::string* error);
  bool replace(std::span<const uint8_t> bytes, std::string* error);
  bool write_in_place(std::span<const uint8_t> bytes, std::string* error);
  int make_new_beside(std::string* temp_path) const;

  std::string path_;    // as the option gave it
  std::string target_;  // what is opened or replaced: the path, its links followed
  Way way_ = Way::kReplace;
  bool exists_ = false;
  uint32_t mode_ = 0;  // of the file there, if there is one
  uint32_t uid_ = 0, gid_ = 0;
  bool fifo_ = false;
  int stream_fd_ = -1;    // the standard stream the path names, if it names one
  int fd_ = -1;           // what this opened: the stream kept since check, or the file
  std::string new_path_;  // the new file beside the old one, until it takes its place
  int error_number_ = 0;
};

// A file written whole at once where nothing was checked before (the settings, the
// window's state, F12's screenshots): as OutputFile::write_whole.
bool write_file_whole(const std::string& path, std::span<const uint8_t> bytes, std::string* error);

// How every writer says it failed: "cannot write 'PATH': REASON".
std::string cannot_write(const std::string& path, const std::string& reason);

}  // namespace host
