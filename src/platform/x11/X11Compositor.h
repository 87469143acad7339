#pragma once

#include "platform/x11/XcbConnection.h"

namespace quorvel::x11 {

// Whether a compositing manager runs on the default screen (it owns _NET_WM_CM_S0): only then do
// translucent windows blend with what lies below them.
bool isCompositorRunning(const XcbConnection &connection);

} // namespace quorvel::x11
