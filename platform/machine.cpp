#include "platform/machine.h"

namespace pc {

Machine::Machine() { dac.load(vga_default_palette()); }

uint64_t Machine::now_us() const { return host != nullptr ? host->now_us() : 0; }

Machine the_machine;

void reset_machine() {
  Machine& m = machine();
  Host* host = m.host;
  FILE* text_out = m.text_out;
  std::vector<std::string> data_dirs = std::move(m.data_dirs);
  m = Machine();
  m.host = host;
  m.text_out = text_out;
  m.data_dirs = std::move(data_dirs);
}

}  // namespace pc
