/*
 * Turns the layer's pictures into GdkPixbufs and GDK's fractional positions into whole pixels.
 */
#include "GtkConvert.h"

#include <glib.h>

#include <algorithm>
#include <cmath>

namespace zhost {

GdkPixbuf* PixbufOf(const Picture& dib) {
  if (dib.Empty() || dib.pixels.size() < static_cast<size_t>(dib.width) * dib.height) return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, dib.width, dib.height);
  if (pixbuf == nullptr) return nullptr;
  guchar* data = gdk_pixbuf_get_pixels(pixbuf);
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < dib.height; ++y) {
    guchar* row = data + static_cast<size_t>(y) * stride;
    for (int x = 0; x < dib.width; ++x) {
      std::uint32_t px = dib.At(x, y);
      std::uint32_t a = px >> 24;
      // Undoes the premultiplication, rounded to nearest: c = 64 at a = 128 gives (16320 + 64) /
      // 128 = 128. A colour above its alpha is capped at 255, and alpha 0 must not reach the
      // division.
      auto straight = [a](std::uint32_t c) { return static_cast<guchar>(a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a)); };
      row[x * 4 + 0] = straight((px >> 16) & 0xFF);
      row[x * 4 + 1] = straight((px >> 8) & 0xFF);
      row[x * 4 + 2] = straight(px & 0xFF);
      row[x * 4 + 3] = static_cast<guchar>(a);
    }
  }
  return pixbuf;
}

Point LayerPoint(double x, double y) {
  // Floor also goes down below zero: -0.5 gives -1, where the cast alone would give 0.
  return Point{static_cast<std::int32_t>(std::floor(x)), static_cast<std::int32_t>(std::floor(y))};
}

}  // namespace zhost
