/*
 * Streams an encoder's output into a file. present() adds to the encoder's byte buffer, and
 * write_out() empties that buffer into the descriptor once enough has piled up. A negative fd_
 * means closed and turns present() and close() into no-ops. A failed write is kept in error_ until
 * close() hands it to the caller.
 */
#include "hosts/captures/gif_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hosts/core/files/output_file.h"
#include "hosts/core/files/write_all.h"

namespace host {

namespace {
// The file gets the GIF in pieces of about this size: a few pictures' worth.
constexpr size_t kWriteBytes = 64 * 1024;
}  // namespace

GifWriter::~GifWriter() {
  std::string ignored;
  close(&ignored);
}

bool GifWriter::open(const std::string& path, std::string* error) {
  std::string ignored;
  close(&ignored);
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    *error = cannot_write(path, std::strerror(errno));
    return false;
  }
  path_ = path;
  error_.clear();
  encoder_.bytes().clear();
  return true;
}

void GifWriter::present(uint64_t refresh, const pc::Machine& machine) {
  if (fd_ < 0 || !error_.empty()) return;
  encoder_.present(refresh, machine);
  write_out(kWriteBytes);
}

bool GifWriter::close(std::string* error) {
  if (fd_ < 0) return true;
  // finish() has to come before the last write, so that what it adds still goes out; the threshold
  // of 0 then flushes even a short buffer.
  encoder_.finish();
  if (error_.empty()) write_out(0);
  encoder_.bytes().clear();
  if (::close(fd_) != 0 && error_.empty()) error_ = cannot_write(path_, std::strerror(errno));
  fd_ = -1;
  if (error_.empty()) return true;
  *error = error_;
  return false;
}

void GifWriter::write_out(size_t at_least) {
  std::string& bytes = encoder_.bytes();
  if (bytes.empty() || bytes.size() < at_least) return;
  if (!write_all(fd_, bytes.data(), bytes.size())) {
    error_ = cannot_write(path_, std::strerror(errno));
  }
  bytes.clear();
}

}  // namespace host
