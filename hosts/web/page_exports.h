#pragma once
// What the page's script can call in the module (extern "C", see page_exports.cpp):
// hand over a file before the run starts, and read the machine's picture, its frame
// count and the run's recording, which is what the page's tests look at.

#include "hosts/core/demo/demo_format.h"

namespace host {

// The recording brombel_recording() hands out, or null when the run records none.
void publish_recording(const DemoTape* tape);

}  // namespace host
