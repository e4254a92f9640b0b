/*
 * Creates its window through CWnd, under the window class name "Static".
 */
#include "Static.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CStatic::Create(LPCWSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(u"Static", lpszText, dwStyle, rect, pParentWnd, nID);
}
