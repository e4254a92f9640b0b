// The layer's drawing primitives on GDI: an off-screen bitmap the size of
// the damage, shown on the window at once. The layer's coordinates are
// mapped at the window's scale: fills and clips at the mapped edges, text
// at the scaled size, pictures from the art drawn for the scale.
#pragma once

#include <vector>

#include "Win32Api.h"

#include "host/Painter.h"
#include "host/PixelScale.h"

namespace zhost {

class Win32Painter final : public Painter {
 public:
  // Paints `damage` (client coordinates, device pixels) of the window whose DC is `target`.
  Win32Painter(HDC target, const RECT& damage, PixelScale scale = PixelScale());
  ~Win32Painter() override;
  Win32Painter(const Win32Painter&) = delete;
  Win32Painter& operator=(const Win32Painter&) = delete;

  // Copies what was painted to the window.
  void Present();

  void PushClip(const Rect& rc) override;
  void PopClip() override;
  void FillRect(const Rect& rc, Color color) override;
  void FillPattern(const Rect& rc, const Picture& tile, Point origin) override;
  void StretchPicture(const Rect& dst, const Picture& src, const Rect& srcRect) override;
  void DrawText(const std::u16string& text, const Rect& rc, const FontSpec& font, Color color,
                unsigned format) override;

  // Metrics of a font as the layer's dialog units and text layout need them.
  static FontMetrics Measure(const FontSpec& font);
  // A 32-bit top-down DIB section with the picture's pixels (premultiplied,
  // as AlphaBlend takes them).
  static HBITMAP BitmapOf(const Picture& picture);
  // An icon of the picture, for windows and the notification area; with a
  // size, the picture smoothly reduced to it first.
  static HICON IconOf(const Picture& picture, int size = 0);

 private:
  HDC m_target;
  RECT m_damage;
  PixelScale m_scale;
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_oldBitmap;
  int m_saved = 0;
};

}  // namespace zhost
