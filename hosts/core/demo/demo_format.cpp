#include "hosts/core/demo/demo_format.h"

#include <algorithm>
#include <charconv>

namespace host {

std::string demo_header(int64_t time_s) {
  return std::string(kDemoMagic) + "\ntime " + std::to_string(time_s) + "\n";
}

size_t format_demo_line(const pc::FrameReadings& frame, std::span<char, kMaxDemoLineBytes> out) {
  char* p = out.data();
  char* const end = p + out.size();
  p = std::to_chars(p, end, static_cast<unsigned>(frame.key)).ptr;
  *p++ = ' ';
  p = std::to_chars(p, end, static_cast<int>(frame.dx)).ptr;
  *p++ = ' ';
  p = std::to_chars(p, end, static_cast<int>(frame.dy)).ptr;
  *p++ = ' ';
  p = std::to_chars(p, end, static_cast<unsigned>(frame.buttons)).ptr;
  *p++ = '\n';
  return static_cast<size_t>(p - out.data());
}

void DemoTape::write(const pc::FrameReadings& frame) {
  if (full_) return;  // a frame left out leaves none after it: no gap in the run
  char line[kMaxDemoLineBytes];
  size_t size = format_demo_line(frame, line);
  if (text_.size() + size > max_bytes_) {
    full_ = true;
    if (on_full_ != nullptr) on_full_();
    return;
  }
  if (text_.size() + size > text_.capacity()) {
    // Twice the room, but never past the longest tape: the last step is not a
    // doubling, which would ask the page for a quarter of a gigabyte it never uses.
    // (A string's own reserve() doubles whatever it is asked; a fresh one takes what
    // it is given.)
    std::string grown;
    grown.reserve(std::min<uint64_t>(max_bytes_, 2 * text_.capacity() + size));
    grown.append(text_);
    text_.swap(grown);
  }
  text_.append(line, size);
}

}  // namespace host
