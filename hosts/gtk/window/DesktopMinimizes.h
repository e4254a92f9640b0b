// Whether the desktop brings back a minimized window: the way back to a
// window hidden where no notification area shows the program's icon.
#pragma once

#include <gdk/gdk.h>

namespace zhost {

// On X11 only where a window manager minimizes (without one, a minimized
// window stays as it is); true on other displays, whose compositor does it.
bool DesktopMinimizes(GdkDisplay* display);

}  // namespace zhost
