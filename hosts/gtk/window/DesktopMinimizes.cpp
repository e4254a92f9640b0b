/*
 * Asks whether the X window manager announces the hidden window state; a missing display counts as
 * yes.
 */
#include "DesktopMinimizes.h"

#include <gdk/gdkx.h>

namespace zhost {

bool DesktopMinimizes(GdkDisplay* display) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return true;
  GdkScreen* screen = gdk_display_get_default_screen(display);
  return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_HIDDEN")) != FALSE;
}

}  // namespace zhost
