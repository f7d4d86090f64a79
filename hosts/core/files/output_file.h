#pragma once
// The files a run writes at its end (dumps, screenshots), and the check before the run
// of every file it will write, done the way the file will really be written, so that a
// run never plays to its end and then loses its picture.
//
// What is at the path decides the way:
//  - something that is not a plain file (a terminal, a FIFO, /dev/null), or a file that
//    is the program's own standard output or error (/dev/stdout, "> file"): written
//    into as a stream;
//  - a plain file, or none yet: written whole beside it and renamed over it, so that a
//    reader sees the old file or the new one. An existing file keeps its mode and its
//    owner; a symbolic link stays a link, and the file it points at gets the new
//    content;
//  - a plain file with other hard links, or one whose folder cannot take a new file:
//    written in place, its room taken first, so that a full disk leaves it as it was.

#include <cstdint>
#include <span>
#include <string>

namespace host {

bool write_file_whole(const std::string& path, std::span<const uint8_t> bytes, std::string* error);

// Whether a file can be written there, checked before a run starts; leaves no file
// behind that was not there before, and changes none that was.
bool check_writable(const std::string& path, std::string* error);

// How every writer says it failed: "cannot write 'PATH': REASON".
std::string cannot_write(const std::string& path, const std::string& reason);

}  // namespace host
