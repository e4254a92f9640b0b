// The hover-focus timer: every 200 ms the caption or tab close button under
// the pointer gets the keyboard focus, so it shows its focus image as hover.
#include "../controls/ButtonEx.h"
#include "../tabs/TabManager.h"
#include "ZimbrelDlg.h"

void CZimbrelDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == IDT_HOVER) {
    POINT cursor;
    GetCursorPos(&cursor);
    CWnd* pUnder = CWnd::FromHandle(WindowFromPoint(cursor));
    CWnd* pMin = GetDlgItem(IDC_MIN);
    CWnd* pMax = GetDlgItem(IDC_MAX);
    CWnd* pClose = GetDlgItem(IDC_CLOSE);
    if (pUnder != nullptr && (pUnder == pMin || pUnder == pMax || pUnder == pClose)) {
      if (GetFocus() != pUnder) pUnder->SetFocus();
    } else {
      CWnd* pFocus = GetFocus();
      if (pFocus != nullptr && (pFocus == pMin || pFocus == pMax || pFocus == pClose)) {
        SetFocus();
      } else {
        // Set when a close button met before the one under the pointer holds the focus.
        bool focusOnEarlierClose = false;
        for (int i = 0; m_pTabManager != nullptr && i < static_cast<int>(m_pTabManager->m_entries.size()); ++i) {
          TabEntry* entry = m_pTabManager->GetEntry(i);
          if (entry == nullptr || entry->pCloseButton == nullptr) continue;
          if (entry->pCloseButton == pUnder) {
            entry->pCloseButton->SetFocus();
            break;
          }
          if (GetFocus() == entry->pCloseButton) focusOnEarlierClose = true;
        }
        if (focusOnEarlierClose) SetFocus();
      }
    }
  }
  CDialogEx::OnTimer(nIDEvent);
}
