// Drawing primitives a host offers to the layer's device contexts.
#pragma once

#include <string>

#include "../Dib.h"
#include "../WinDef.h"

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

// All coordinates are pixels of the top-level surface's client area.
class Painter {
 public:
  virtual ~Painter() = default;
  virtual void PushClip(const RECT& rc) = 0;
  virtual void PopClip() = 0;
  virtual void FillRect(const RECT& rc, COLORREF color) = 0;
  // Tiles `tile` over rc; the tile grid starts at `origin`.
  virtual void FillPattern(const RECT& rc, const Dib& tile, POINT origin) = 0;
  // Copies src's srcRect scaled onto dst (alpha respected).
  virtual void StretchDib(const RECT& dst, const Dib& src, const RECT& srcRect) = 0;
  // Text in rc with DT_* format bits; transparent background.
  virtual void DrawText(const std::u16string& text, const RECT& rc, const FontSpec& font, COLORREF color,
                        unsigned format) = 0;
};

}  // namespace zhost
