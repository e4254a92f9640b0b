// Live GDI objects (fonts, brushes, bitmaps, device contexts), counted so
// that a leak shows. Internal to the layer.
#pragma once

#include <cstdint>
#include <map>

#include "Dib.h"
#include "WinConst.h"
#include "WindowSystem.h"

namespace zplat {

enum class GdiKind { Font, Brush, Bitmap, Dc };

struct GdiObject {
  GdiKind kind = GdiKind::Brush;
  bool stock = false;
  LOGFONTW font{};       // fonts
  COLORREF color = 0;    // solid brushes
  bool hollow = false;   // the null brush
  DibPtr dib;            // bitmaps and pattern brushes
  // Device contexts.
  PaintTarget target;
  bool memory = false;
  HFONT selFont = nullptr;
  HBRUSH selBrush = nullptr;
  HBITMAP selBitmap = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
};

class GdiTable {
 public:
  static GdiTable& Get();
  HGDIOBJ Add(GdiObject obj);
  GdiObject* Find(const void* handle);
  bool Delete(const void* handle);
  HGDIOBJ Stock(int index);
  // Objects created and not yet deleted (stock objects excluded).
  size_t LiveCount() const;

 private:
  std::map<std::uintptr_t, GdiObject> m_objects;
  std::map<int, HGDIOBJ> m_stock;
  std::uintptr_t m_next = 0x1000;
};

// The host's description of a font handle (the system font for a bad one).
zhost::FontSpec FontSpecOf(HFONT font);

}  // namespace zplat
