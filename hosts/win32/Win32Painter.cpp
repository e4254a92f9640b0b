#include "Win32Painter.h"

#include "host/WideText.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace zhost {

namespace {

// One CJK-capable face serves every face the program names: its faces
// ("Terminal", "MS Shell Dlg") hold no Chinese, and every Windows 10 or 11
// has this one. The GTK host does the same with its own face.
constexpr wchar_t kUiFace[] = L"Microsoft YaHei";

// Fonts live as long as the program: it uses a handful.
HFONT FontOf(const FontSpec& font) {
  // The cache owns the handles: callers select a font into a DC and out again, but never delete
  // it.
  static std::map<std::tuple<std::u16string, int, int, bool, bool, bool>, HFONT> fonts;
  auto key = std::make_tuple(font.face, font.height, font.weight, font.italic, font.underline, font.strikeOut);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  HFONT made = CreateFontW(font.height, 0, 0, 0, font.weight, font.italic, font.underline, font.strikeOut,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, kUiFace);
  fonts.emplace(key, made);
  return made;
}

UINT TextFormatOf(unsigned format) {
  // Without DT_NOPREFIX an ampersand in the text would vanish and underline the next character.
  UINT dt = DT_NOPREFIX;
  if (format & TextFormat::kCenter) dt |= DT_CENTER;
  if (format & TextFormat::kRight) dt |= DT_RIGHT;
  if (format & TextFormat::kVCenter) dt |= DT_VCENTER;
  if (format & TextFormat::kBottom) dt |= DT_BOTTOM;
  if (format & TextFormat::kWordBreak) dt |= DT_WORDBREAK;
  if (format & TextFormat::kSingleLine) dt |= DT_SINGLELINE;
  if (format & TextFormat::kNoClip) dt |= DT_NOCLIP;
  return dt;
}

// Alpha is the top byte of a pixel. A single pixel below 0xFF makes StretchPicture blend instead
// of copy.
bool Opaque(const Picture& picture) {
  return std::all_of(picture.pixels.begin(), picture.pixels.end(), [](std::uint32_t p) { return (p >> 24) == 0xFF; });
}

// A picture reduced to `width` x `height` by averaging the pixels each new
// one covers (premultiplied, so the average is right for alpha too).
Picture Reduced(const Picture& src, int width, int height) {
  Picture out;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    int y0 = y * src.height / height, y1 = std::max(y0 + 1, (y + 1) * src.height / height);
    for (int x = 0; x < width; ++x) {
      int x0 = x * src.width / width, x1 = std::max(x0 + 1, (x + 1) * src.width / width);
      std::uint32_t sum[4] = {};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 4; ++c) sum[c] += (src.At(sx, sy) >> (8 * c)) & 0xFF;
      std::uint32_t n = static_cast<std::uint32_t>((y1 - y0) * (x1 - x0)), p = 0;
      for (int c = 0; c < 4; ++c) p |= ((sum[c] + n / 2) / n) << (8 * c);
      out.pixels[static_cast<size_t>(y) * width + x] = p;
    }
  }
  return out;
}

}  // namespace

Win32Painter::Win32Painter(HDC target, const RECT& damage, PixelScale scale)
    : m_target(target), m_damage(damage), m_scale(scale) {
  m_dc = CreateCompatibleDC(target);
  m_bitmap = CreateCompatibleBitmap(target, damage.right - damage.left, damage.bottom - damage.top);
  m_oldBitmap = SelectObject(m_dc, m_bitmap);
  // The layer draws in client coordinates; the bitmap holds only the damage.
  SetViewportOrgEx(m_dc, -damage.left, -damage.top, nullptr);
  SetBkMode(m_dc, TRANSPARENT);
  SetStretchBltMode(m_dc, COLORONCOLOR);
}

Win32Painter::~Win32Painter() {
  // A bitmap cannot be deleted while it is selected into a DC, so the original one goes back
  // first.
  SelectObject(m_dc, m_oldBitmap);
  DeleteObject(m_bitmap);
  DeleteDC(m_dc);
}

void Win32Painter::Present() {
  // Source and destination take the same client coordinates, because the origin of m_dc is already
  // shifted by the damage's corner.
  BitBlt(m_target, m_damage.left, m_damage.top, m_damage.right - m_damage.left, m_damage.bottom - m_damage.top, m_dc,
         m_damage.left, m_damage.top, SRCCOPY);
}

void Win32Painter::PushClip(const Rect& layer) {
  Rect rc = m_scale.ToDevice(layer);
  SaveDC(m_dc);
  ++m_saved;
  IntersectClipRect(m_dc, rc.left, rc.top, rc.right, rc.bottom);
}

void Win32Painter::PopClip() {
  // A pop without a push is ignored; m_saved counts the states still on the DC's stack.
  if (m_saved == 0) return;
  --m_saved;
  RestoreDC(m_dc, -1);
}

void Win32Painter::FillRect(const Rect& layer, Color color) {
  Rect rc = m_scale.ToDevice(layer);
  HBRUSH brush = CreateSolidBrush(color);
  RECT r{rc.left, rc.top, rc.right, rc.bottom};
  ::FillRect(m_dc, &r, brush);
  DeleteObject(brush);
}

void Win32Painter::FillPattern(const Rect& layer, const Picture& picture, Point layerOrigin) {
  int artDpi = PixelScale::kBaseDpi;
  const Picture& art = m_scale.ArtFor(picture, &artDpi);
  if (art.Empty()) return;
  Rect rc = m_scale.ToDevice(layer);
  Point origin = m_scale.ToDevice(layerOrigin);
  // Art of another scale than the window's is sized to it.
  Picture sized;
  if (artDpi != m_scale.Dpi())
    sized = Reduced(art, std::max(1, art.width * m_scale.Dpi() / artDpi),
                    std::max(1, art.height * m_scale.Dpi() / artDpi));
  const Picture& tile = artDpi != m_scale.Dpi() ? sized : art;
  HBITMAP bitmap = BitmapOf(tile);
  HBRUSH brush = CreatePatternBrush(bitmap);
  // The brush origin is in device units: the bitmap starts at the damage's corner.
  POINT old;
  SetBrushOrgEx(m_dc, origin.x - m_damage.left, origin.y - m_damage.top, &old);
  RECT r{rc.left, rc.top, rc.right, rc.bottom};
  ::FillRect(m_dc, &r, brush);
  SetBrushOrgEx(m_dc, old.x, old.y, nullptr);
  DeleteObject(brush);
  DeleteObject(bitmap);
}

void Win32Painter::StretchPicture(const Rect& layerDst, const Picture& picture, const Rect& layerSrc) {
  int artDpi = PixelScale::kBaseDpi;
  const Picture& src = m_scale.ArtFor(picture, &artDpi);
  if (src.Empty()) return;
  Rect dst = m_scale.ToDevice(layerDst);
  Rect srcRect = PixelScale(artDpi).ToDevice(layerSrc);
  HBITMAP bitmap = BitmapOf(src);
  HDC source = CreateCompatibleDC(m_dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  int sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
  if (Opaque(src)) {
    // Art reduced to the window's scale is smoothed; same-size copies stay exact.
    bool reduced = dw < sw || dh < sh;
    if (reduced) SetStretchBltMode(m_dc, HALFTONE);
    StretchBlt(m_dc, dst.left, dst.top, dw, dh, source, srcRect.left, srcRect.top, sw, sh, SRCCOPY);
    if (reduced) SetStretchBltMode(m_dc, COLORONCOLOR);
  } else {
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(m_dc, dst.left, dst.top, dw, dh, source, srcRect.left, srcRect.top, sw, sh, blend);
  }
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(bitmap);
}

void Win32Painter::DrawText(const std::u16string& text, const Rect& layer, const FontSpec& font, Color color,
                            unsigned format) {
  Rect rc = m_scale.ToDevice(layer);
  // The font made at the scaled size, so that text is crisp, not stretched.
  FontSpec scaled = font;
  scaled.height = font.height < 0 ? -m_scale.ToDevice(-font.height) : m_scale.ToDevice(font.height);
  HGDIOBJ old = SelectObject(m_dc, FontOf(scaled));
  SetTextColor(m_dc, color);
  SetBkMode(m_dc, TRANSPARENT);
  RECT r{rc.left, rc.top, rc.right, rc.bottom};
  ::DrawTextW(m_dc, Wide(text), static_cast<int>(text.size()), &r,
            TextFormatOf(format));
  SelectObject(m_dc, old);
}

FontMetrics Win32Painter::Measure(const FontSpec& font) {
  // The screen's DC serves here, so measuring needs no painter or window.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontOf(font));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SIZE size{};
  GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  FontMetrics m;
  m.height = tm.tmHeight;
  m.ascent = tm.tmAscent;
  // Rounds half up: 52 letters 390 wide give 390 / 26 = 15, then (15 + 1) / 2 = 8 for an average
  // of 7.5.
  m.aveCharWidth = (size.cx / 26 + 1) / 2;  // the average the dialog units are based on
  return m;
}

HBITMAP Win32Painter::BitmapOf(const Picture& picture) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;  // top row first, as the picture is
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // Rows of 32-bit pixels need no padding, so the pixels are copied in one run; they must number
  // no more than width * height.
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr && bits != nullptr)
    std::copy(picture.pixels.begin(), picture.pixels.end(), static_cast<std::uint32_t*>(bits));
  return bitmap;
}

HICON Win32Painter::IconOf(const Picture& picture, int size) {
  if (picture.Empty()) return nullptr;
  // Icons take straight alpha; the layer's pictures are premultiplied.
  Picture straight = size > 0 && size < picture.width && size < picture.height ? Reduced(picture, size, size) : picture;
  for (std::uint32_t& p : straight.pixels) {
    std::uint32_t a = p >> 24;
    if (a == 0xFF) continue;
    if (a == 0) {
      p = 0;
      continue;
    }
    auto channel = [&](int shift) {
      return std::min<std::uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a) << shift;
    };
    p = (a << 24) | channel(16) | channel(8) | channel(0);
  }
  HBITMAP color = BitmapOf(straight);
  // Drawing goes by the alpha; the mask, all opaque (a bitmap made without
  // bits holds whatever was there), is for whoever ignores it.
  std::vector<std::uint8_t> opaque(static_cast<size_t>((straight.width + 15) / 16) * 2 * straight.height, 0);
  HBITMAP mask = CreateBitmap(straight.width, straight.height, 1, 1, opaque.data());
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = mask != nullptr && color != nullptr ? CreateIconIndirect(&info) : nullptr;
  if (mask != nullptr) DeleteObject(mask);
  if (color != nullptr) DeleteObject(color);
  return icon;
}

}  // namespace zhost
