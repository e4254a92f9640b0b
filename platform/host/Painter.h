// Drawing primitives a host offers to the layer's device contexts.
#pragma once

#include <string>

#include "Types.h"

namespace zhost {

struct FontSpec {
  std::u16string face;  // as the program names it; the host maps it to an installed face
  int height = 0;       // GDI height: < 0 character height, > 0 cell height, 0 default
  int weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
};

struct FontMetrics {
  int height = 0;        // ascent + descent, pixels
  int ascent = 0;
  int aveCharWidth = 0;  // average width of the Latin letters, as dialog units use it
};

// Text format bits: the layer's DT_* values, which it passes unchanged.
struct TextFormat {
  static constexpr unsigned kCenter = 0x1, kRight = 0x2, kVCenter = 0x4, kBottom = 0x8, kWordBreak = 0x10,
                            kSingleLine = 0x20, kNoClip = 0x100;
};

// All coordinates are pixels of the top-level surface's client area.
class Painter {
 public:
  virtual ~Painter() = default;
  virtual void PushClip(const Rect& rc) = 0;
  virtual void PopClip() = 0;
  virtual void FillRect(const Rect& rc, Color color) = 0;
  // Tiles `tile` over rc; the tile grid starts at `origin`.
  virtual void FillPattern(const Rect& rc, const Picture& tile, Point origin) = 0;
  // Copies src's srcRect scaled onto dst (alpha respected).
  virtual void StretchPicture(const Rect& dst, const Picture& src, const Rect& srcRect) = 0;
  // Text in rc with TextFormat bits; transparent background.
  virtual void DrawText(const std::u16string& text, const Rect& rc, const FontSpec& font, Color color,
                        unsigned format) = 0;
};

}  // namespace zhost
