// Conversions between the boundary's types and GTK's: pictures and
// rectangles (text: host/Text.h).
#pragma once

#include <string>

#include "host/Text.h"
#include "host/Types.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>

namespace zhost {

// A new pixbuf (straight RGBA) of a premultiplied ARGB picture; null when empty.
GdkPixbuf* PixbufOf(const Picture& dib);

inline bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }
inline GdkRectangle GdkRectOf(const Rect& r) {
  return GdkRectangle{r.left, r.top, r.right - r.left, r.bottom - r.top};
}
inline Rect RectOf(int x, int y, int width, int height) { return Rect{x, y, x + width, y + height}; }

// The layer's pixel at a position GDK gives in logical pixels. At a scale
// above 1 such positions fall between whole numbers (device pixel 1987 at
// scale 2 is 993.5): the device pixel lies in the logical pixel below it,
// never the one rounding reaches (GDK's own integer positions round).
Point LayerPoint(double x, double y);

}  // namespace zhost
