// Conversions at the boundary between the layer and GTK: pictures and
// rectangles; text goes through host/Text.h. Layer headers come first: GLib
// defines TRUE and FALSE as macros.
#pragma once

#include "Dib.h"
#include "WinDef.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>

namespace zhost {

// A new pixbuf (straight RGBA) of a premultiplied ARGB picture; null when empty.
GdkPixbuf* PixbufOf(const Dib& dib);

inline bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline GdkRectangle GdkRectOf(const RECT& r) {
  return GdkRectangle{r.left, r.top, r.right - r.left, r.bottom - r.top};
}
inline RECT RectOf(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

}  // namespace zhost
