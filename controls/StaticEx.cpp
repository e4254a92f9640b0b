/*
 * Paints the label from its current window text, font and m_crText.
 */
#include "StaticEx.h"

IMPLEMENT_DYNAMIC(CStaticEx, CStatic)

BEGIN_MESSAGE_MAP(CStaticEx, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CStaticEx::CStaticEx() : m_crText(RGB(0, 0, 0)), m_bHover(false) {}

void CStaticEx::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  std::u16string text = GetWindowText();
  // With no font set, WM_GETFONT yields null, SelectObject returns null and the restore below is
  // skipped.
  HGDIOBJ oldFont = dc.SelectObject(reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(m_crText);
  // No background: the text lies over what is beneath the label.
  dc.DrawText(text, &rc, DT_LEFT | DT_TOP);
  if (oldFont != nullptr) dc.SelectObject(oldFont);
}
