/*
 * Turns the bytes of BMP and icon files into 32-bit premultiplied pictures. Each decoder checks
 * its own container's header, then passes the positions of the info header and of the pixels to
 * one shared routine, which validates the sizes and converts the rows. Malformed input gives a
 * null picture. An icon file can hold several images, and entries that do not decode are passed
 * over.
 */
#include "Dib.h"

#include <cstring>

namespace {

// Has no bounds check: callers make sure that at + 3 lies inside the span.
std::uint32_t Le32(std::span<const std::uint8_t> b, size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t Le16(std::span<const std::uint8_t> b, size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Decodes a BITMAPINFOHEADER image at `header` whose pixels start at `bits`.
// `rows` is the number of colour rows (icons store twice the height).
DibPtr DecodeInfo(std::span<const std::uint8_t> b, size_t header, size_t bits, int rows) {
  if (header + 40 > b.size() || Le32(b, header) < 40) return nullptr;
  auto width = static_cast<std::int32_t>(Le32(b, header + 4));
  auto height = static_cast<std::int32_t>(Le32(b, header + 8));
  std::uint16_t bpp = Le16(b, header + 14);
  std::uint32_t compression = Le32(b, header + 16);
  bool bottomUp = height > 0;
  // With rows 0 the header decides: a height of -20 means 20 rows, stored top row first.
  if (rows == 0) rows = bottomUp ? height : -height;
  if (width <= 0 || width > 16384 || rows <= 0 || rows > 16384) return nullptr;
  if ((bpp != 24 && bpp != 32) || (compression != 0 && !(compression == 3 && bpp == 32))) return nullptr;
  // Rows are padded to four bytes: 5 pixels of 24 bits take 15 bytes, stored as (15 + 3) & ~3 =
  // 16.
  size_t stride = ((static_cast<size_t>(width) * bpp / 8) + 3) & ~size_t{3};
  // Testing bits first keeps the subtraction from wrapping; the pixel loop relies on this check
  // alone.
  if (bits > b.size() || stride * rows > b.size() - bits) return nullptr;
  auto dib = std::make_shared<Dib>();
  dib->width = width;
  dib->height = rows;
  dib->pixels.resize(static_cast<size_t>(width) * rows);
  for (int y = 0; y < rows; ++y) {
    size_t row = bits + stride * static_cast<size_t>(bottomUp ? rows - 1 - y : y);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &b[row + static_cast<size_t>(x) * (bpp / 8)];
      std::uint32_t a = bpp == 32 ? p[3] : 255;
      std::uint32_t r = p[2] * a / 255, g = p[1] * a / 255, bl = p[0] * a / 255;  // premultiply
      dib->pixels[static_cast<size_t>(y) * width + x] = (a << 24) | (r << 16) | (g << 8) | bl;
    }
  }
  return dib;
}

}  // namespace

DibPtr DecodeBmp(std::span<const std::uint8_t> file) {
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return nullptr;
  DibPtr dib = DecodeInfo(file, 14, Le32(file, 10), 0);
  if (dib && Le16(file, 14 + 14) == 32) {
    // A 32-bit bitmap without any alpha is opaque.
    bool anyAlpha = false;
    for (std::uint32_t px : dib->pixels) anyAlpha |= (px >> 24) != 0;
    if (!anyAlpha) {
      auto opaque = std::make_shared<Dib>(*dib);
      for (std::uint32_t& px : opaque->pixels) px |= 0xFF000000u;
      return opaque;
    }
  }
  return dib;
}

DibPtr DecodeIco(std::span<const std::uint8_t> file) {
  if (file.size() < 6 || Le16(file, 0) != 0 || Le16(file, 2) != 1) return nullptr;
  size_t count = Le16(file, 4);
  DibPtr best;
  for (size_t i = 0; i < count; ++i) {
    size_t entry = 6 + 16 * i;
    // A directory cut short still yields the best image found so far.
    if (entry + 16 > file.size()) return best;
    std::uint32_t size = Le32(file, entry + 8), offset = Le32(file, entry + 12);
    if (offset > file.size() || size > file.size() - offset || size < 40) continue;
    auto height = static_cast<std::int32_t>(Le32(file, offset + 8));
    if (Le16(file, offset + 14) != 32) continue;
    // The stored height counts the colour rows and the mask rows, hence the half.
    DibPtr dib = DecodeInfo(file, offset, offset + Le32(file, offset), height / 2);
    if (dib && (!best || dib->width > best->width)) best = dib;
  }
  return best;
}
