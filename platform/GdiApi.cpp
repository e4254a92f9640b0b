// Graphics functions over the GDI table and the host's painter.
#include <algorithm>
#include <cstring>
#include <utility>

#include "Resources.h"
#include "WinApi.h"
#include "private/GdiTable.h"
#include "private/WindowSystem.h"

using zplat::GdiKind;
using zplat::GdiObject;
using zplat::GdiTable;

namespace {

// Looks a handle up and accepts it only if it is a device context. The functions below that take
// an HDC use the null result to reject unknown handles and those of fonts, brushes or bitmaps.
GdiObject* Dc(HDC hdc) {
  GdiObject* o = GdiTable::Get().Find(hdc);
  return o != nullptr && o->kind == GdiKind::Dc ? o : nullptr;
}

// Null, deleted and non-font handles fall back to the system font, so a DC with no font selected,
// or whose font is gone, can still measure and draw text.
zhost::FontSpec SpecOf(HFONT font) {
  GdiObject* f = GdiTable::Get().Find(font);
  if (f == nullptr || f->kind != GdiKind::Font) f = GdiTable::Get().Find(GdiTable::Get().Stock(SYSTEM_FONT));
  zhost::FontSpec desc;
  // The length limit matters because CreateFontIndirectW stores the caller's structure as it is,
  // and its face name may fill the array without a terminator.
  for (int i = 0; i < LF_FACESIZE && f->font.lfFaceName[i] != 0; ++i) desc.face.push_back(f->font.lfFaceName[i]);
  desc.height = f->font.lfHeight;
  // A weight of 0 means "no preference" in a LOGFONT.
  desc.weight = f->font.lfWeight == 0 ? FW_NORMAL : f->font.lfWeight;
  desc.italic = f->font.lfItalic != 0;
  desc.underline = f->font.lfUnderline != 0;
  desc.strikeOut = f->font.lfStrikeOut != 0;
  return desc;
}

// Moves a rectangle from DC coordinates to those of the painter: with origin (10, 20), {0, 0, 5,
// 5} becomes {10, 20, 15, 25}.
RECT Shift(const RECT& r, POINT o) { return RECT{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y}; }

}  // namespace

namespace zplat {
size_t GdiObjectCount() { return GdiTable::Get().LiveCount(); }
zhost::FontSpec FontSpecOf(HFONT font) { return SpecOf(font); }
}  // namespace zplat

HGDIOBJ GetStockObject(int i) { return GdiTable::Get().Stock(i); }
// System colour brushes share the stock lookup, at indexes from 0x100 up, which keeps them apart
// from the stock objects: colour 5 is entry 0x105.
HBRUSH GetSysColorBrush(int nIndex) { return reinterpret_cast<HBRUSH>(GdiTable::Get().Stock(0x100 + nIndex)); }
// Reads the colour from the system brush itself, so the two cannot disagree. nIndex must be one
// for which the table has a brush.
DWORD GetSysColor(int nIndex) { return GdiTable::Get().Find(GetSysColorBrush(nIndex))->color; }
// Device contexts are refused here; they are released through DeleteDC or EndPaint. A DC stores
// the handles of its selected objects, so a deleted font simply stops being found when text is
// next drawn.
BOOL DeleteObject(HGDIOBJ ho) {
  GdiObject* o = GdiTable::Get().Find(ho);
  if (o == nullptr || o->kind == GdiKind::Dc) return FALSE;
  return GdiTable::Get().Delete(ho) ? TRUE : FALSE;
}

HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName) {
  LOGFONTW lf{};
  lf.lfHeight = cHeight;
  lf.lfWidth = cWidth;
  lf.lfEscapement = cEscapement;
  lf.lfOrientation = cOrientation;
  lf.lfWeight = cWeight;
  lf.lfItalic = static_cast<BYTE>(bItalic);
  lf.lfUnderline = static_cast<BYTE>(bUnderline);
  lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut);
  lf.lfCharSet = static_cast<BYTE>(iCharSet);
  lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
  lf.lfQuality = static_cast<BYTE>(iQuality);
  lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
  // Stops one short of the array, so the zero from lf{} remains as terminator and longer names are
  // cut.
  for (int i = 0; pszFaceName != nullptr && i < LF_FACESIZE - 1 && pszFaceName[i] != 0; ++i)
    lf.lfFaceName[i] = pszFaceName[i];
  return CreateFontIndirectW(&lf);
}

HFONT CreateFontIndirectW(const LOGFONTW* lplf) {
  if (lplf == nullptr) return nullptr;
  GdiObject o;
  o.kind = GdiKind::Font;
  o.font = *lplf;
  return reinterpret_cast<HFONT>(GdiTable::Get().Add(o));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  GdiObject o;
  o.kind = GdiKind::Brush;
  o.color = color;
  return reinterpret_cast<HBRUSH>(GdiTable::Get().Add(o));
}

HBRUSH CreatePatternBrush(HBITMAP hbm) {
  GdiObject* bm = GdiTable::Get().Find(hbm);
  if (bm == nullptr || bm->kind != GdiKind::Bitmap) return nullptr;
  GdiObject o;
  o.kind = GdiKind::Brush;
  o.dib = bm->dib;  // pictures are immutable: the brush keeps its own reference
  return reinterpret_cast<HBRUSH>(GdiTable::Get().Add(o));
}

// Only numeric resources are supported: the pointer value itself is the id, and a real string name
// gives null. Each successful call adds a new table entry, which the caller has to delete, while
// the picture is shared.
HBITMAP LoadBitmapW(HINSTANCE, LPCWSTR lpBitmapName) {
  if (!IS_INTRESOURCE(lpBitmapName)) return nullptr;
  DibPtr dib = zplat::FindBitmap(static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpBitmapName)));
  if (!dib) return nullptr;
  GdiObject o;
  o.kind = GdiKind::Bitmap;
  o.dib = dib;
  return reinterpret_cast<HBITMAP>(GdiTable::Get().Add(o));
}

int GetObjectW(HGDIOBJ h, int c, void* pv) {
  GdiObject* o = GdiTable::Get().Find(h);
  if (o == nullptr) return 0;
  if (o->kind == GdiKind::Bitmap && o->dib) {
    // Describes the picture as 24-bit with rows padded to four bytes, although it is held as
    // 32-bit pixels, and gives no pointer to the bits. A width of 5 reports (15 + 3) & ~3 = 16
    // bytes per row.
    BITMAP bm{0, o->dib->width, o->dib->height, ((o->dib->width * 3) + 3) & ~3, 1, 24, nullptr};
    int n = std::min<int>(c, sizeof bm);
    if (pv != nullptr) std::memcpy(pv, &bm, static_cast<size_t>(n));
    return n;
  }
  if (o->kind == GdiKind::Font) {
    int n = std::min<int>(c, sizeof(LOGFONTW));
    if (pv != nullptr) std::memcpy(pv, &o->font, static_cast<size_t>(n));
    return n;
  }
  return 0;
}

// The new DC is mainly useful as a source: StretchBlt reads the bitmap selected into it.
HDC CreateCompatibleDC(HDC) {
  GdiObject o;
  o.kind = GdiKind::Dc;
  o.memory = true;
  return reinterpret_cast<HDC>(GdiTable::Get().Add(o));
}

// The kind is checked first, so passing the handle of a font or brush deletes nothing.
BOOL DeleteDC(HDC hdc) { return Dc(hdc) != nullptr && GdiTable::Get().Delete(hdc) ? TRUE : FALSE; }

// The kind of the object decides which slot of the DC is replaced, and the previous handle is
// returned so that the caller can restore it. An untouched font or brush slot reports the stock
// default instead; a bitmap has no such default, so the first one selected returns null. The DC
// does not take ownership.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  GdiObject* dc = Dc(hdc);
  GdiObject* o = GdiTable::Get().Find(h);
  if (dc == nullptr || o == nullptr) return nullptr;
  HGDIOBJ old = nullptr;
  switch (o->kind) {
    case GdiKind::Font:
      old = dc->selFont != nullptr ? reinterpret_cast<HGDIOBJ>(dc->selFont) : GetStockObject(SYSTEM_FONT);
      dc->selFont = reinterpret_cast<HFONT>(h);
      break;
    case GdiKind::Brush:
      old = dc->selBrush != nullptr ? reinterpret_cast<HGDIOBJ>(dc->selBrush) : GetStockObject(WHITE_BRUSH);
      dc->selBrush = reinterpret_cast<HBRUSH>(h);
      break;
    case GdiKind::Bitmap:
      old = reinterpret_cast<HGDIOBJ>(dc->selBitmap);
      dc->selBitmap = reinterpret_cast<HBITMAP>(h);
      break;
    default:
      break;
  }
  return old;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  GdiObject* dc = Dc(hdc);
  if (dc == nullptr) return 0;
  return std::exchange(dc->textColor, color);
}
COLORREF SetBkColor(HDC hdc, COLORREF color) {
  GdiObject* dc = Dc(hdc);
  if (dc == nullptr) return 0;
  return std::exchange(dc->bkColor, color);
}
int SetBkMode(HDC hdc, int mode) {
  GdiObject* dc = Dc(hdc);
  if (dc == nullptr) return 0;
  return std::exchange(dc->bkMode, mode);
}

int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
  GdiObject* dc = Dc(hdc);
  GdiObject* br = GdiTable::Get().Find(hbr);
  if (dc == nullptr || br == nullptr || br->kind != GdiKind::Brush || lprc == nullptr) return 0;
  zhost::Painter* p = dc->target.painter;
  // Having nowhere to draw, or a hollow brush, counts as success: 0 is kept for bad arguments.
  if (p == nullptr || br->hollow) return 1;
  RECT r = Shift(*lprc, dc->target.origin);
  if (br->dib)
    p->FillPattern(r, *br->dib, dc->target.origin);
  else
    p->FillRect(r, br->color);
  return 1;
}

// The picture comes from the bitmap selected into the source DC. Only the destination is shifted
// by the origin; the source rectangle is in the bitmap's own pixels. An empty or negative size
// draws nothing and still returns TRUE.
BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD) {
  GdiObject* dst = Dc(hdcDest);
  GdiObject* src = Dc(hdcSrc);
  if (dst == nullptr || src == nullptr) return FALSE;
  GdiObject* bm = GdiTable::Get().Find(src->selBitmap);
  if (bm == nullptr || !bm->dib) return FALSE;
  if (dst->target.painter != nullptr && wDest > 0 && hDest > 0 && wSrc > 0 && hSrc > 0)
    dst->target.painter->StretchPicture(Shift(RECT{xDest, yDest, xDest + wDest, yDest + hDest}, dst->target.origin),
                                        *bm->dib, RECT{xSrc, ySrc, xSrc + wSrc, ySrc + hSrc});
  return TRUE;
}

// Passing the same size for both sides makes this an unscaled copy.
BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  return StretchBlt(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format) {
  GdiObject* dc = Dc(hdc);
  if (dc == nullptr || lpchText == nullptr || lprc == nullptr) return 0;
  std::u16string text = cchText < 0 ? std::u16string(lpchText) : std::u16string(lpchText, static_cast<size_t>(cchText));
  zhost::FontSpec font = SpecOf(dc->selFont);
  // The height depends on the font alone, not on the text or the width of the rectangle.
  int height = zplat::WindowSystem::Get().Host().MeasureFont(font).height;
  if ((format & DT_CALCRECT) != 0) return height;
  if (dc->target.painter != nullptr) {
    // The background has to be filled before the text, or it would cover it. It spans the full
    // width but at most one font height: top 10, bottom 50 and height 16 fill down to 26.
    if (dc->bkMode == OPAQUE) dc->target.painter->FillRect(Shift(RECT{lprc->left, lprc->top, lprc->right,
                                                                    std::min(lprc->bottom, lprc->top + height)},
                                                               dc->target.origin),
                                                         dc->bkColor);
    dc->target.painter->DrawText(text, Shift(*lprc, dc->target.origin), font, dc->textColor, format);
  }
  return height;
}

BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon) {
  GdiObject* dc = Dc(hDC);
  DibPtr pic = zplat::IconPicture(hIcon);
  if (dc == nullptr || !pic) return FALSE;
  // The icon is scaled to the system icon size, whatever the size of its picture.
  int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
  if (dc->target.painter != nullptr)
    dc->target.painter->StretchPicture(Shift(RECT{x, y, x + cx, y + cy}, dc->target.origin), *pic,
                                       RECT{0, 0, pic->width, pic->height});
  return TRUE;
}

// Registers a temporary DC for the window's paint target, which lives until EndPaint deletes it,
// so each successful call needs its EndPaint. For an unknown window lpPaint is left untouched.
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* lpPaint) {
  auto& ws = zplat::WindowSystem::Get();
  if (ws.Find(hWnd) == nullptr) return nullptr;
  GdiObject o;
  o.kind = GdiKind::Dc;
  o.target = ws.BeginPaintTarget(hWnd);
  HDC hdc = reinterpret_cast<HDC>(GdiTable::Get().Add(o));
  if (lpPaint != nullptr) {
    lpPaint->hdc = hdc;
    lpPaint->fErase = TRUE;
    RECT clip = o.target.clip;
    // The clip is in painter coordinates and rcPaint in window coordinates, the reverse of Shift:
    // a clip left of 110 with origin 100 gives 10.
    lpPaint->rcPaint = RECT{clip.left - o.target.origin.x, clip.top - o.target.origin.y,
                            clip.right - o.target.origin.x, clip.bottom - o.target.origin.y};
  }
  // Sent only once the DC is in the table, because the handler receives its handle and draws
  // through it. Without a painter there is nothing to erase.
  if (o.target.painter != nullptr) ws.Send(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
  return hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* lpPaint) {
  return lpPaint != nullptr && GdiTable::Get().Delete(lpPaint->hdc) ? TRUE : FALSE;
}
