// The main dialog's own window behaviour: caption buttons, layout, moving,
// resizing, sizing cursors and the two keyboard rules.
#include "../controls/StaticEx.h"
#include "../tabs/TabManager.h"
#include "../tabs/TabWindows.h"
#include "ChromeLayout.h"
#include "ZimbrelDlg.h"

void CZimbrelDlg::OnBnClickedMin() { ShowWindow(SW_SHOWMINIMIZED); }

void CZimbrelDlg::OnBnClickedMax() {
  if (m_bMaximized) {
    ShowWindow(SW_SHOWNORMAL);
    m_btnMax.LoadBitmaps(IDB_MAX_NORMAL, IDB_MAX_PRESSED, IDB_MAX_FOCUS, 0);
  } else {
    ShowWindow(SW_SHOWMAXIMIZED);
    m_btnMax.LoadBitmaps(IDB_RESTORE_NORMAL, IDB_RESTORE_PRESSED, IDB_RESTORE_FOCUS, 0);
    int width = GetSystemMetrics(SM_CXFULLSCREEN);
    RECT work{0, 0, 0, 0};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The work area's bottom, not its height, and always from the screen's corner.
    MoveWindow(0, 0, width, work.bottom, TRUE);
  }
  m_bMaximized = !m_bMaximized;
}

void CZimbrelDlg::OnBnClickedClose() {
  if (MessageBoxW(m_hWnd, u"你确认要退出微端吗？\n", u"登录器", MB_ICONWARNING | MB_OKCANCEL) == IDOK)
    SendMessage(WM_CLOSE, 0, 0);
}

BOOL CZimbrelDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) return TRUE;
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
    // The boss key: every key-down toggles, auto-repeated ones included.
    ShowWindow(IsWindowVisible() ? SW_HIDE : SW_SHOW);
    return TRUE;
  }
  return CDialogEx::PreTranslateMessage(pMsg);
}

void CZimbrelDlg::OnSize(UINT nType, int cx, int cy) {
  CDialogEx::OnSize(nType, cx, cy);
  if (!m_bInitialized) return;
  // The size the message carries is not used: the window says how big it is.
  CRect rcWindow;
  GetWindowRect(&rcWindow);
  const ChromeLayoutResult layout = ChromeLayout(rcWindow.Width(), rcWindow.Height());
  for (const ChromePlacement& p : layout.placements) {
    if (p.nID == IDC_CLEAR_CACHE) {
      if (m_pClearCacheLabel == nullptr) continue;
      m_pClearCacheLabel->SetWindowPos(this, p.x, p.y, p.cx, p.cy, SWP_NOZORDER);
      CRect rc;
      m_pClearCacheLabel->GetWindowRect(&rc);
      ScreenToClient(&rc);
      m_rcClearCache = rc;
      continue;
    }
    if (CWnd* pControl = GetDlgItem(p.nID)) pControl->SetWindowPos(this, p.x, p.y, p.cx, p.cy, SWP_NOZORDER);
  }
  for (TabEntry& entry : m_pTabManager->m_entries) {
    if (entry.nID != m_pTabManager->m_activeId) continue;
    if (entry.pBrowser != nullptr) PlaceBrowser(entry.pBrowser, this);
    break;
  }
  for (const RECT& area : layout.repaint) InvalidateRect(&area, FALSE);
}

LRESULT CZimbrelDlg::OnNcHitTest(CPoint point) {
  POINT cursor;
  GetCursorPos(&cursor);
  CRect rc;
  GetWindowRect(&rc);
  if (int hit = ResizeHitTest(rc.left, rc.top, rc.right, rc.bottom, cursor.x, cursor.y)) return hit;
  return CDialogEx::OnNcHitTest(point);
}

BOOL CZimbrelDlg::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  POINT cursor;
  GetCursorPos(&cursor);
  CRect rc;
  GetWindowRect(&rc);
  if (UINT id = SizingCursor(rc.left, rc.top, rc.right, rc.bottom, cursor.x, cursor.y)) {
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(id)));
    return FALSE;
  }
  return CDialogEx::OnSetCursor(pWnd, nHitTest, message);
}

void CZimbrelDlg::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  if (nHitTest >= static_cast<UINT>(HTLEFT) && nHitTest <= static_cast<UINT>(HTBOTTOMRIGHT)) {
    // The platform's resize loop from that edge (SC_SIZE plus WMSZ_*).
    SendMessage(WM_SYSCOMMAND, SC_SIZE + nHitTest - 9, MAKELPARAM(point.x, point.y));
    return;
  }
  CDialogEx::OnNcLButtonDown(nHitTest, point);
}

void CZimbrelDlg::OnGetMinMaxInfo(MINMAXINFO* lpMMI) { CDialogEx::OnGetMinMaxInfo(lpMMI); }

void CZimbrelDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  OpenLinkAt(point);
  ClearCacheAt(point);
  // Whatever the press did, it goes on to move the window with the pointer.
  CPoint screen = point;
  ClientToScreen(&screen);
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
  CDialogEx::OnLButtonDown(nFlags, point);
}

void CZimbrelDlg::OnMouseMove(UINT nFlags, CPoint point) {
  HoverLinks(point);
  HoverClearCache(point);
  CDialogEx::OnMouseMove(nFlags, point);
}
