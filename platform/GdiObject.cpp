/*
 * Wraps graphics handles in objects that know whether they own them. Creation functions pass the
 * new handle to Attach, so a failed creation shows up as FALSE. Device contexts lend out the
 * previously selected object through wrappers of their own, marked as not owning, so that
 * restoring it never deletes someone else's handle.
 */
#include "GdiObject.h"

#include <utility>

#include "DC.h"
#include "Wnd.h"

// A handle already held is replaced without being deleted, so call DeleteObject first when reusing
// a wrapper. Null leaves the current handle in place.
BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  if (hObject == nullptr) return FALSE;
  m_hObject = hObject;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() { return std::exchange(m_hObject, nullptr); }

// The wrapper is emptied first, so a second call returns FALSE. A handle that is not owned is only
// forgotten.
BOOL CGdiObject::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  HGDIOBJ h = Detach();
  return m_bOwned ? ::DeleteObject(h) : TRUE;
}

BOOL CFont::CreateFontW(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                        BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                        BYTE nQuality, BYTE nPitchAndFamily, LPCWSTR lpszFacename) {
  return Attach(::CreateFontW(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                              nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
}

BOOL CFont::CreateFontIndirectW(const LOGFONTW* lpLogFont) { return Attach(::CreateFontIndirectW(lpLogFont)); }

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
  return Attach(::LoadBitmapW(nullptr, MAKEINTRESOURCEW(nIDResource)));
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
  return pBitmap != nullptr && Attach(::CreatePatternBrush(*pBitmap));
}

CDC::~CDC() {
  if (m_bOwnsDC) DeleteDC();
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
  m_hDC = ::CreateCompatibleDC(pDC != nullptr ? pDC->m_hDC : nullptr);
  m_bOwnsDC = m_hDC != nullptr;
  m_oldBitmap.m_bOwned = m_oldFont.m_bOwned = m_oldBrush.m_bOwned = false;
  return m_bOwnsDC ? TRUE : FALSE;
}

BOOL CDC::DeleteDC() {
  if (m_hDC == nullptr) return FALSE;
  BOOL ok = ::DeleteDC(m_hDC);
  m_hDC = nullptr;
  m_bOwnsDC = false;
  return ok;
}

namespace {
template <typename T>
T* SelectInto(HDC hdc, T* pObject, T& stand) {
  // The returned pointer refers to the DC's own member, which the next selection of the same kind
  // overwrites. Passing it back to restore works because its handle is read before the member
  // changes.
  stand.m_bOwned = false;
  if (pObject == nullptr) return nullptr;
  HGDIOBJ old = ::SelectObject(hdc, pObject->m_hObject);
  if (old == nullptr) return nullptr;
  stand.m_hObject = old;
  return &stand;
}
}  // namespace

CBitmap* CDC::SelectObject(CBitmap* pBitmap) { return SelectInto(m_hDC, pBitmap, m_oldBitmap); }
CFont* CDC::SelectObject(CFont* pFont) { return SelectInto(m_hDC, pFont, m_oldFont); }
CBrush* CDC::SelectObject(CBrush* pBrush) { return SelectInto(m_hDC, pBrush, m_oldBrush); }

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr) {
  HBRUSH br = ::CreateSolidBrush(clr);
  ::FillRect(m_hDC, lpRect, br);
  ::DeleteObject(br);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) { m_hDC = ::BeginPaint(m_hWnd, &m_ps); }

CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  // Cleared because the base destructor runs next and must not see a DC that EndPaint has already
  // released.
  m_hDC = nullptr;
}
