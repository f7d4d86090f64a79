/*
 * Takes a machine's dump into a fixed-size stack buffer, then hands all of it to the output-file
 * code in one call.
 */
#include "hosts/core/files/dump_file.h"

#include <array>
#include <cstdint>

#include "hosts/core/run/dump.h"

namespace host {

bool write_dump(const pc::Machine& machine, const std::string& path, std::string* error) {
  std::array<uint8_t, kDumpBytes> bytes;
  fill_dump(machine, bytes);
  // Plans and writes in one go, without the trial open that check() makes.
  return write_file_whole(path, bytes, error);
}

bool write_dump(const pc::Machine& machine, OutputFile& file, std::string* error) {
  std::array<uint8_t, kDumpBytes> bytes;
  fill_dump(machine, bytes);
  // Follows the way check() planned; a FIFO it left open is written and closed here.
  return file.write_whole(bytes, error);
}

}  // namespace host
