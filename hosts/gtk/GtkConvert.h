// Conversions at the boundary between the layer and GTK: text, pictures,
// rectangles.
#pragma once

#include <string>

#include "host/Types.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>

namespace zhost {

std::string Utf8(const std::u16string& text);
std::u16string Utf16(const char* text);

// A new pixbuf (straight RGBA) of a premultiplied ARGB picture; null when empty.
GdkPixbuf* PixbufOf(const Picture& dib);

inline bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }
inline GdkRectangle GdkRectOf(const Rect& r) {
  return GdkRectangle{r.left, r.top, r.right - r.left, r.bottom - r.top};
}
inline Rect RectOf(int x, int y, int width, int height) { return Rect{x, y, x + width, y + height}; }

}  // namespace zhost
