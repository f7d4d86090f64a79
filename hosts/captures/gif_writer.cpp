/*
 * While a file is open, refreshes pass through the encoder, and its byte buffer is drained to the
 * file in pieces. Closing finishes the encoder's GIF, writes the rest, then ends the file or drops
 * it. The first failure stays in error_ and stops further writing until the next successful open
 * clears it.
 */
#include "hosts/captures/gif_writer.h"

#include <cerrno>
#include <cstring>
#include <utility>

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

bool GifWriter::open(OutputFile file, std::string* error) {
  std::string ignored;
  close(&ignored);
  file_ = std::move(file);
  if (!file_.begin(error)) return false;
  open_ = true;
  error_.clear();
  error_number_ = 0;
  encoder_.bytes().clear();
  return true;
}

bool GifWriter::open(const std::string& path, std::string* error) {
  OutputFile file;
  // A path that fails the check leaves a GIF already being written open, since only the other
  // overload closes it.
  return file.check(path, error) && open(std::move(file), error);
}

void GifWriter::present(uint64_t refresh, const pc::Machine& machine) {
  if (!open_ || !error_.empty()) return;
  encoder_.present(refresh, machine);
  write_out(kWriteBytes);
}

bool GifWriter::close(std::string* error) {
  if (!open_) return true;
  open_ = false;
  encoder_.finish();
  if (error_.empty()) write_out(0);
  encoder_.bytes().clear();
  if (error_.empty()) {
    if (file_.end(&error_)) return true;
    error_number_ = file_.error_number();
  }
  file_.drop();
  *error = error_;
  return false;
}

void GifWriter::write_out(size_t at_least) {
  std::string& bytes = encoder_.bytes();
  // With 40,000 bytes waiting, present writes nothing yet (65,536 are needed); close passes 0, so
  // any remainder goes.
  if (bytes.empty() || bytes.size() < at_least) return;
  if (!write_all(file_.fd(), bytes.data(), bytes.size())) {
    // errno is saved first, as building the message may change it.
    error_number_ = errno;
    error_ = cannot_write(file_.path(), std::strerror(error_number_));
  }
  bytes.clear();
}

}  // namespace host
