// The notification-area icon: added at start-up, removed with the window;
// its menu shows the window again or quits, a double click shows it.
#include "ZimbrelDlg.h"

LRESULT CZimbrelDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TRAYICON) {
    // wParam, the icon's id, is not looked at.
    if (lParam == WM_RBUTTONDOWN) {
      POINT cursor;
      GetCursorPos(&cursor);
      CMenu menu;
      menu.CreatePopupMenu();
      menu.AppendMenuW(MF_STRING, ID_TRAY_SHOW, u"显示主窗口");
      menu.AppendMenuW(MF_STRING, ID_TRAY_EXIT, u"退出");
      menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this, nullptr);
      menu.DestroyMenu();
    } else if (lParam == WM_LBUTTONDBLCLK) {
      OnTrayShow();
    }
  }
  return CDialogEx::DefWindowProc(message, wParam, lParam);
}

void CZimbrelDlg::OnTrayShow() {
  ShowWindow(SW_SHOWNORMAL);
  m_bMaximized = false;
  m_btnMax.LoadBitmaps(IDB_MAX_NORMAL, IDB_MAX_PRESSED, IDB_MAX_FOCUS);
}

void CZimbrelDlg::OnTrayExit() { SendMessage(WM_CLOSE, 0, 0); }
