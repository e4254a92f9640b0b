// Wrappers of GDI objects that free their handle when destroyed.
#pragma once

#include "WinApi.h"

// Base of the font, bitmap and brush wrappers, holding one handle that the destructor releases
// through DeleteObject. Copying is deleted because two wrappers holding the same handle would both
// try to delete it.
class CGdiObject {
 public:
  CGdiObject() = default;
  virtual ~CGdiObject() { DeleteObject(); }
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  HGDIOBJ m_hObject = nullptr;

  BOOL Attach(HGDIOBJ hObject);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  // nCount is the size in bytes of the buffer at lpObject, so the two must agree.
  int GetObject(int nCount, void* lpObject) const { return GetObjectW(m_hObject, nCount, lpObject); }

  bool m_bOwned = true;  // false for the stand-ins CDC::SelectObject hands back
};

class CFont : public CGdiObject {
 public:
  BOOL CreateFontW(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                   BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                   BYTE nQuality, BYTE nPitchAndFamily, LPCWSTR lpszFacename);
  BOOL CreateFontIndirectW(const LOGFONTW* lpLogFont);
  // Lends the handle without giving up ownership: it is good only while this wrapper still holds
  // it. The bitmap and brush conversions work the same way.
  operator HFONT() const { return reinterpret_cast<HFONT>(m_hObject); }
};

class CBitmap : public CGdiObject {
 public:
  BOOL LoadBitmap(UINT nIDResource);
  int GetBitmap(BITMAP* pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }
  operator HBITMAP() const { return reinterpret_cast<HBITMAP>(m_hObject); }
};

class CBrush : public CGdiObject {
 public:
  BOOL CreateSolidBrush(COLORREF crColor);
  BOOL CreatePatternBrush(CBitmap* pBitmap);
  operator HBRUSH() const { return reinterpret_cast<HBRUSH>(m_hObject); }
};
