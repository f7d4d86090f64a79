#include "hosts/web/page_exports.h"

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <vector>

#include "hosts/core/run/dump.h"
#include "hosts/web/memory_files.h"
#include "platform/machine.h"

namespace {
const host::DemoTape* g_recording = nullptr;
std::array<uint8_t, host::kDumpBytes> g_dump;
}  // namespace

namespace host {
void publish_recording(const DemoTape* tape) { g_recording = tape; }
}  // namespace host

extern "C" {

// A file of `size` bytes at `path`, which the caller fills through the pointer handed
// back before the program starts.
EMSCRIPTEN_KEEPALIVE uint8_t* brombel_new_file(const char* path, uint32_t size) {
  host::add_memory_file(path, std::vector<uint8_t>(size));
  return const_cast<uint8_t*>(host::find_memory_file(path)->data());
}

// The picture as the headless host's --dump writes it (hosts/core/run/dump.h).
EMSCRIPTEN_KEEPALIVE const uint8_t* brombel_frame_buffer() {
  host::fill_dump(pc::machine(), g_dump);
  return g_dump.data();
}

// Frames begun so far, as the machine counts them at each key test.
EMSCRIPTEN_KEEPALIVE double brombel_frames() { return static_cast<double>(pc::run().frames_begun); }

// The demo text recorded so far (frames are written as the next one begins), and its
// length in bytes; an empty text when the run records none.
EMSCRIPTEN_KEEPALIVE const char* brombel_recording() {
  return g_recording != nullptr ? g_recording->text().c_str() : "";
}
EMSCRIPTEN_KEEPALIVE uint32_t brombel_recording_bytes() {
  return g_recording != nullptr ? static_cast<uint32_t>(g_recording->text().size()) : 0;
}

}  // extern "C"
