#include "hosts/core/demo/demo_format.h"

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
  char line[kMaxDemoLineBytes];
  size_t length = format_demo_line(frame, line);
  full_ = full_ || text_.size() + length > max_bytes_;
  if (!full_) text_.append(line, length);
}

}  // namespace host
