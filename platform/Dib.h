// A decoded device-independent bitmap: the layer's one in-memory picture.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "host/Types.h"

// The boundary's picture: 32-bit premultiplied ARGB, top row first.
using Dib = zhost::Picture;
using DibPtr = zhost::PicturePtr;

// Uncompressed 24- or 32-bit BMP file (with its file header). Null on bad input.
DibPtr DecodeBmp(std::span<const std::uint8_t> file);
// Windows icon file; the largest image that is a 32-bit BMP entry. Null on bad input.
DibPtr DecodeIco(std::span<const std::uint8_t> file);
