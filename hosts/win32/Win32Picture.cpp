/*
 * Turns a premultiplied picture into an icon by writing straight-alpha pixels directly into a DIB
 * section and pairing it with a one-bit mask.
 */
#include "Win32Picture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zhost {

HICON CreateIconOf(const Picture& picture) {
  if (picture.Empty()) return nullptr;
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = picture.width;
  header.bV5Height = -picture.height;  // top row first, as the picture
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  // The masks spell out where each channel lies, alpha included, matching the shifts used in the
  // loop below.
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (colour == nullptr) return nullptr;
  // Icons take straight alpha; the layer's pictures are premultiplied.
  auto* out = static_cast<std::uint32_t*>(bits);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    std::uint32_t p = picture.pixels[i];
    std::uint32_t a = p >> 24;
    // Handled before the lambda divides by the alpha.
    if (a == 0) {
      out[i] = 0;
      continue;
    }
    // At alpha 64 a channel of 16 becomes (4080 + 32) / 64 = 64; the cap holds the result to one
    // byte.
    auto straight = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    out[i] = (a << 24) | (straight((p >> 16) & 0xFF) << 16) | (straight((p >> 8) & 0xFF) << 8) | straight(p & 0xFF);
  }
  // Drawing goes by the alpha; the mask, all opaque, is for whoever ignores it.
  std::vector<std::uint8_t> opaque(static_cast<size_t>((picture.width + 15) / 16) * 2 * picture.height, 0);
  // CreateBitmap takes rows padded to 16 bits: a width of 17 needs two words, 4 bytes a row.
  HBITMAP mask = CreateBitmap(picture.width, picture.height, 1, 1, opaque.data());
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  HICON icon = mask != nullptr ? CreateIconIndirect(&info) : nullptr;
  // The icon has its own copies of the bitmaps, so both are released even when creating it fails.
  DeleteObject(colour);
  if (mask != nullptr) DeleteObject(mask);
  return icon;
}

}  // namespace zhost
