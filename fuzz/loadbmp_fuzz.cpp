// LoadBmp on any file at all: the input becomes the file rawfiler\fuzz.raw in a
// folder of its own, loaded into a buffer the size of the game's logo, with guard
// bytes on both sides. Whatever the file holds, the loader stores exactly what the
// raw format says, and nothing outside the buffer.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "src/GFX.h"

namespace {

constexpr size_t kBufferSize = 32 * 11;  // the game's logo buffer
constexpr size_t kGuardBytes = 64;
constexpr uint8_t kGuard = 0xE7;
constexpr uint8_t kPreset = 0x3C;
constexpr uint8_t kPastTheEnd = 255;  // the low byte of EOF
const char* const kDosName = "rawfiler\\fuzz.raw";
const char* const kHostName = "rawfiler/fuzz.raw";

std::string scratch_folder;

void remove_scratch_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch_folder, ignored);
}

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "loadbmp_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The loader takes names relative to the working directory only.
  std::string pattern = (std::filesystem::temp_directory_path() / "loadbmp-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  scratch_folder = pattern;
  std::atexit(remove_scratch_folder);
  if (::chdir(scratch_folder.c_str()) != 0 || ::mkdir("rawfiler", 0755) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(kHostName, "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  if (std::fclose(file) != 0) std::abort();

  std::array<uint8_t, kGuardBytes + kBufferSize + kGuardBytes> memory;
  memory.fill(kGuard);
  uint8_t* buffer = memory.data() + kGuardBytes;
  for (size_t i = 0; i < kBufferSize; ++i) buffer[i] = kPreset;

  int result = LoadBmp(buffer, kDosName, kBufferSize);

  for (size_t i = 0; i < kGuardBytes; ++i) {
    check(memory[i] == kGuard, "a byte before the buffer changed");
    check(memory[kGuardBytes + kBufferSize + i] == kGuard, "a byte after the buffer changed");
  }
  check(result == 0 || result == -1, "returned neither 0 nor -1");

  // What the file asks for: nothing at all without a whole header, else width x height.
  bool refused = size < 2 || static_cast<size_t>(data[0]) * data[1] > kBufferSize;
  size_t stored = refused ? 0 : static_cast<size_t>(data[0]) * data[1];
  check(result == (refused ? -1 : 0),
        refused ? "took a file it must refuse" : "refused a picture that fits");
  for (size_t i = 0; i < kBufferSize; ++i) {
    if (i >= stored) {
      check(buffer[i] == kPreset, "wrote past the picture, or into a refused buffer");
    } else if (2 + i < size) {
      check(buffer[i] == data[2 + i], "a pixel differs from the file's byte");
    } else {
      check(buffer[i] == kPastTheEnd, "a pixel past the end of the file is not 255");
    }
  }
  return 0;
}
