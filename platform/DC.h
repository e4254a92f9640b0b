// Device contexts: drawing onto a window being painted, or holding a bitmap.
#pragma once

#include <string>

#include "GdiObject.h"
#include "Geometry.h"

class CWnd;

class CDC {
 public:
  CDC() = default;
  virtual ~CDC();
  // A copy would leave two objects holding the same handle.
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // Open to callers, so a borrowed handle can be put in for a while, as CBitmapButton::DrawItem
  // does; it resets the member before the object goes.
  HDC m_hDC = nullptr;
  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }

  BOOL CreateCompatibleDC(CDC* pDC);
  BOOL DeleteDC();

  // Selection: the returned object stands for the previous one until the next call.
  CBitmap* SelectObject(CBitmap* pBitmap);
  CFont* SelectObject(CFont* pFont);
  CBrush* SelectObject(CBrush* pBrush);
  HGDIOBJ SelectObject(HGDIOBJ hObject) { return ::SelectObject(m_hDC, hObject); }

  // The :: is needed in these wrappers: without it the name would find this class's own members
  // instead of the global function.
  COLORREF SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
  COLORREF SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
  int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }

  // The brush is dereferenced to get its handle, so it must not be null.
  void FillRect(LPCRECT lpRect, CBrush* pBrush) { ::FillRect(m_hDC, lpRect, *pBrush); }
  void FillSolidRect(LPCRECT lpRect, COLORREF clr);
  BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC->m_hDC, xSrc, ySrc, dwRop);
  }
  BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                  int nSrcHeight, DWORD dwRop) {
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC->m_hDC, xSrc, ySrc, nSrcWidth, nSrcHeight, dwRop);
  }
  int DrawText(LPCWSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    return ::DrawTextW(m_hDC, lpszString, nCount, lpRect, nFormat);
  }
  // Passes the length along, so the text need not be measured and a zero inside it does not count
  // as its end.
  int DrawText(const std::u16string& str, LPRECT lpRect, UINT nFormat) {
    return ::DrawTextW(m_hDC, str.c_str(), static_cast<int>(str.size()), lpRect, nFormat);
  }
  BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }

 private:
  CBitmap m_oldBitmap;
  CFont m_oldFont;
  CBrush m_oldBrush;
  bool m_bOwnsDC = false;
};

// Paints a window between BeginPaint and EndPaint.
class CPaintDC : public CDC {
 public:
  // The object's lifetime is the paint, so it belongs in the scope of the paint handler.
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps{};

 private:
  // EndPaint needs the same window and PAINTSTRUCT as BeginPaint, so both are kept.
  HWND m_hWnd;
};
