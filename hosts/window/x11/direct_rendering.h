#pragma once
// Whether the X server offers the GPU to its clients (DRI3, DRI2, or NVIDIA's GLX):
// Mesa draws in software on a server without them (Xvfb, a remote display).

namespace host {

// Asked on a connection of its own, opened and closed here; true where no server
// answers (the renderer then tells).
bool x_server_offers_direct_rendering();

}  // namespace host
