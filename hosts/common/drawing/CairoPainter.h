// The layer's drawing primitives on a cairo context, text through pango.
// Shared by the hosts that draw with cairo.
#pragma once

#include <cairo.h>

#include "host/Painter.h"
#include "host/PixelScale.h"

namespace zhost {

// Takes the layer's coordinates and draws at `scale` on a context whose
// units are device pixels: fills and clips at the mapped edges, text at the
// scaled size, pictures from the art drawn for the scale.
class CairoPainter : public Painter {
 public:
  explicit CairoPainter(cairo_t* cr, PixelScale scale = PixelScale()) : m_cr(cr), m_scale(scale) {}

  void PushClip(const Rect& rc) override;
  void PopClip() override;
  void FillRect(const Rect& rc, Color color) override;
  void FillPattern(const Rect& rc, const Picture& tile, Point origin) override;
  void StretchPicture(const Rect& dst, const Picture& src, const Rect& srcRect) override;
  void DrawText(const std::u16string& text, const Rect& rc, const FontSpec& font, Color color,
                unsigned format) override;

  // Metrics of a font as the layer's dialog units and text layout need them.
  static FontMetrics Measure(const FontSpec& font);
  // The installed face that stands in for the program's face names.
  static const char* FaceFor(const std::u16string& face);

 private:
  cairo_t* m_cr;
  PixelScale m_scale;
};

// Wraps a picture as a cairo surface without copying (the picture must outlive it).
cairo_surface_t* SurfaceOf(const Picture& dib);

}  // namespace zhost
