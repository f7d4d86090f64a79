#pragma once
// Somewhere the display's pictures go besides the screen (a GIF of the run).

#include <cstdint>

#include "platform/machine.h"

namespace host {

class RefreshSink {
 public:
  virtual ~RefreshSink() = default;
  // The display showed refresh number `refresh` (70 a second since switch-on) with
  // the machine's picture. Refreshes come in increasing order; a host may skip some.
  virtual void present(uint64_t refresh, const pc::Machine& machine) = 0;
};

}  // namespace host
