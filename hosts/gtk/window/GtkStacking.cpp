/*
 * Looks through the X window tree from both ends: down from the root at a point, and up from a
 * window to its outermost ancestor. Both answers are children of the root, so they can be
 * compared.
 */
#include "GtkStacking.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace zhost {

std::optional<unsigned long> TopmostOnRootAt(GdkDisplay* display, Point screen) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return std::nullopt;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  ::Window root = DefaultRootWindow(x), child = None;
  int rx = 0, ry = 0;
  if (!XTranslateCoordinates(x, root, root, screen.x, screen.y, &rx, &ry, &child)) return 0;
  return child;
}

unsigned long FrameOnRoot(GdkWindow* window) {
  if (window == nullptr || !GDK_IS_X11_DISPLAY(gdk_window_get_display(window))) return 0;
  Display* x = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(window));
  ::Window w = GDK_WINDOW_XID(window);
  for (;;) {
    ::Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, w, &root, &parent, &children, &count)) return 0;
    // Xlib allocates the child list even though only the parent is wanted.
    if (children != nullptr) XFree(children);
    if (parent == root || parent == None) return w;
    w = parent;
  }
}

}  // namespace zhost
