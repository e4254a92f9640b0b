// A decoded device-independent bitmap: the layer's one in-memory picture.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// Pixels are 32-bit premultiplied ARGB, top row first (cairo's layout).
struct Dib {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  bool Empty() const { return width <= 0 || height <= 0; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
using DibPtr = std::shared_ptr<const Dib>;

// Uncompressed 24- or 32-bit BMP file (with its file header). Null on bad input.
DibPtr DecodeBmp(std::span<const std::uint8_t> file);
// Windows icon file; the largest image that is a 32-bit BMP entry. Null on bad input.
DibPtr DecodeIco(std::span<const std::uint8_t> file);
