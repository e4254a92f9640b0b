// Which top-level window shows at a screen point, asked of the X server: kept
// apart because Xlib's macros clash with the boundary's names.
#pragma once

#include <optional>

#include "host/Types.h"

#include <gdk/gdk.h>

namespace zhost {

// The topmost mapped child of the root window at a point (a window manager's
// frame, another program's window, or one of ours), 0 when none; nothing when
// the display is not an X11 one.
std::optional<unsigned long> TopmostOnRootAt(GdkDisplay* display, Point screen);
// The child of the root window that holds `window`: its frame when a window
// manager reparents it; 0 when unknown.
unsigned long FrameOnRoot(GdkWindow* window);

}  // namespace zhost
