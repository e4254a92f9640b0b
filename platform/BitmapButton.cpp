#include "BitmapButton.h"

#include <algorithm>

#include "DC.h"

IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

BOOL CBitmapButton::LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel, UINT nIDBitmapResourceFocus,
                                UINT nIDBitmapResourceDisabled) {
  // The old set goes first, so a failed load never leaves a mix of old and new pictures.
  m_bitmap.DeleteObject();
  m_bitmapSel.DeleteObject();
  m_bitmapFocus.DeleteObject();
  m_bitmapDisabled.DeleteObject();
  if (!m_bitmap.LoadBitmap(nIDBitmapResource)) return FALSE;
  // A missing optional picture only changes the result; those that did load stay in use.
  BOOL ok = TRUE;
  if (nIDBitmapResourceSel != 0 && !m_bitmapSel.LoadBitmap(nIDBitmapResourceSel)) ok = FALSE;
  if (nIDBitmapResourceFocus != 0 && !m_bitmapFocus.LoadBitmap(nIDBitmapResourceFocus)) ok = FALSE;
  if (nIDBitmapResourceDisabled != 0 && !m_bitmapDisabled.LoadBitmap(nIDBitmapResourceDisabled)) ok = FALSE;
  return ok;
}

void CBitmapButton::SizeToContent() {
  BITMAP bm{};
  if (m_bitmap.GetBitmap(&bm) == 0) return;
  SetWindowPos(nullptr, -1, -1, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  // Pressed, else focus, else disabled, each only when loaded; else normal.
  CBitmap* pBitmap = &m_bitmap;
  UINT state = lpDIS->itemState;
  if ((state & ODS_SELECTED) != 0 && m_bitmapSel.m_hObject != nullptr)
    pBitmap = &m_bitmapSel;
  else if ((state & ODS_FOCUS) != 0 && m_bitmapFocus.m_hObject != nullptr)
    pBitmap = &m_bitmapFocus;
  else if ((state & ODS_DISABLED) != 0 && m_bitmapDisabled.m_hObject != nullptr)
    pBitmap = &m_bitmapDisabled;
  if (pBitmap->m_hObject == nullptr) return;

  CDC dc;
  // The handle is lent by the sender of the message, so it is taken out of the wrapper again at
  // the end.
  dc.m_hDC = lpDIS->hDC;
  CDC memDC;
  memDC.CreateCompatibleDC(&dc);
  CBitmap* pOld = memDC.SelectObject(pBitmap);
  BITMAP bm{};
  pBitmap->GetBitmap(&bm);
  // Unscaled, from the picture's top-left corner, over the button.
  const RECT& rc = lpDIS->rcItem;
  // A 100x30 button with an 80x40 picture copies 80x30 pixels.
  int w = std::min<int>(rc.right - rc.left, bm.bmWidth), h = std::min<int>(rc.bottom - rc.top, bm.bmHeight);
  dc.BitBlt(rc.left, rc.top, w, h, &memDC, 0, 0, SRCCOPY);
  if (pOld != nullptr) memDC.SelectObject(pOld);
  dc.m_hDC = nullptr;
}
