/*
 * Turns a press on the button into a CloseTab call, subtracting CLOSE_ID_OFFSET from its own
 * control id to get the tab's.
 */
#include "ButtonEx.h"

#include "../app/ZimbrelDlg.h"
#include "../tabs/TabManager.h"

IMPLEMENT_DYNAMIC(CButtonEx, CBitmapButton)

BEGIN_MESSAGE_MAP(CButtonEx, CBitmapButton)
  ON_WM_MOUSELEAVE()
  ON_WM_MOUSEHOVER()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

void CButtonEx::PreSubclassWindow() {
  // CBitmapButton draws its bitmaps only when the window is owner-drawn.
  ModifyStyle(0, BS_OWNERDRAW, 0);
  CBitmapButton::PreSubclassWindow();
}

void CButtonEx::OnMouseLeave() { Default(); }
void CButtonEx::OnMouseHover(UINT, CPoint) { Default(); }
void CButtonEx::OnMouseMove(UINT, CPoint) { Default(); }

void CButtonEx::OnLButtonDown(UINT, CPoint) {
  // The default handling must come first, while the window still exists.
  Default();
  if (m_pDlg == nullptr) return;
  int id = GetDlgCtrlID();
  if (id >= TAB_ID_FIRST + CLOSE_ID_OFFSET && id <= TAB_ID_FIRST + TAB_ID_COUNT + CLOSE_ID_OFFSET)
    m_pDlg->m_pTabManager->CloseTab(id - CLOSE_ID_OFFSET);
  // CloseTab has destroyed this button's window: nothing of it is touched any more.
}
