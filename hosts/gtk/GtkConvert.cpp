#include "GtkConvert.h"

#include <glib.h>

#include <algorithm>

namespace zhost {

std::string Utf8(const std::u16string& text) {
  if (text.empty()) return {};
  gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(text.data()), static_cast<glong>(text.size()),
                                nullptr, nullptr, nullptr);
  if (utf8 == nullptr) return {};  // lone surrogates: nothing sensible to pass on
  std::string out(utf8);
  g_free(utf8);
  return out;
}

std::u16string Utf16(const char* text) {
  if (text == nullptr || *text == 0) return {};
  glong n = 0;
  gunichar2* utf16 = g_utf8_to_utf16(text, -1, nullptr, &n, nullptr);
  if (utf16 == nullptr) return {};
  std::u16string out(reinterpret_cast<const char16_t*>(utf16), static_cast<size_t>(n));
  g_free(utf16);
  return out;
}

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
      auto straight = [a](std::uint32_t c) { return static_cast<guchar>(a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a)); };
      row[x * 4 + 0] = straight((px >> 16) & 0xFF);
      row[x * 4 + 1] = straight((px >> 8) & 0xFF);
      row[x * 4 + 2] = straight(px & 0xFF);
      row[x * 4 + 3] = static_cast<guchar>(a);
    }
  }
  return pixbuf;
}

}  // namespace zhost
