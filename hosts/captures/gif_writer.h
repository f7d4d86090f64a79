#pragma once
// An animated GIF of a run written to a file as the run goes (--gif): the pictures
// GifEncoder (gif_encoder.h) makes of what the display showed, handed on to the file
// as they come, so a long run keeps little of its GIF in memory.

#include <string>

#include "hosts/captures/gif_encoder.h"
#include "hosts/core/files/output_file.h"

namespace host {

class GifWriter : public RefreshSink {
 public:
  static constexpr uint64_t kRefreshesPerPicture = GifEncoder::kRefreshesPerPicture;

  explicit GifWriter(GifShape shape = {}) : encoder_(shape) {}
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;
  ~GifWriter() override;  // closes, dropping any error

  // Begins the file, checked before (OutputFile) or checked here. A file that is
  // replaced stays whole until close puts the GIF in its place; nothing is written
  // until the first picture.
  bool open(OutputFile file, std::string* error);
  bool open(const std::string& path, std::string* error);
  bool is_open() const { return open_; }

  // As GifEncoder::present.
  void present(uint64_t refresh, const pc::Machine& machine) override;

  // Writes the last picture and ends the file. False, with *error, when any write
  // since open failed: a new file then goes and the old one stays (a stream ends
  // where the failure left it).
  bool close(std::string* error);
  // Why the first failure since open failed (an errno), or 0.
  int error_number() const { return error_number_; }

 private:
  // Hands what the encoder made so far to the file once there is `at_least` of it.
  void write_out(size_t at_least);

  GifEncoder encoder_;
  OutputFile file_;
  bool open_ = false;
  std::string error_;  // the first failure; nothing more is written after it
  int error_number_ = 0;
};

}  // namespace host
