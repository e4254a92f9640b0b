/*
 * Builds the windows of one tab and fits its browser to the dialog. CreateTab fills the caller's
 * entry but does not list it: OpenLink appends it and then activates it, which swaps the inactive
 * bitmaps for active ones and calls PlaceBrowser. The control ids derive from one pool id, so tab
 * 11025 has close button 21025 and browser 31025.
 */
#include "TabWindows.h"

#include "../app/ZimbrelDlg.h"
#include "../controls/ButtonEx.h"
#include "../controls/ExplorerWebeb.h"
#include "../controls/StaticEx.h"
#include "../res/resource.h"
#include "TabManager.h"

bool CreateTab(TabEntry& entry, CZimbrelDlg* dialog) {
  int id = dialog->m_pTabManager->AllocateTabId();
  if (id <= 0) return false;
  // The new entry is not in the list yet, so n is its own zero-based slot.
  const int n = static_cast<int>(dialog->m_pTabManager->m_entries.size());

  auto* pTabButton = new CBitmapButton;
  pTabButton->m_bDeleteWhenDestroyed = true;
  pTabButton->Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(100 + 110 * n, 50, 209 + 110 * n, 78), dialog,
                     static_cast<UINT>(id));
  pTabButton->LoadBitmaps(IDB_TAB_INACTIVE, IDB_TAB_INACTIVE, IDB_TAB_INACTIVE);
  entry.pTabButton = pTabButton;
  entry.nID = id;

  auto* pLabel = new CStaticEx;
  pLabel->m_bDeleteWhenDestroyed = true;
  pLabel->Create(entry.szTitle, WS_CHILD | WS_VISIBLE, CRect(10, 7, 90, 25), pTabButton, 0xFFFF);
  pLabel->ModifyStyle(SS_RIGHT, SS_CENTER, SWP_NOSIZE);
  entry.pLabel = pLabel;
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_LIGHT, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"Terminal");
  pLabel->m_font.Attach(font);
  pLabel->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);

  // The tab in slot 0 gets no close button; its pointer stays null from the zeroed record.
  if (n > 0) {
    auto* pClose = new CButtonEx;
    pClose->m_bDeleteWhenDestroyed = true;
    pClose->Create(entry.szTitle, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(90, 8, 103, 21), pTabButton,
                   static_cast<UINT>(id + CLOSE_ID_OFFSET));
    pClose->LoadBitmaps(IDB_TABCLOSE_INACTIVE, IDB_TABCLOSE_INACTIVE, IDB_TABCLOSE_INACTIVE_FOCUS);
    pClose->m_pDlg = dialog;
    CRect rc;
    // Taken in screen coordinates, then converted: in slot 1 the tab button starts at 210, 50, so
    // the result is 300, 58 to 313, 71.
    pClose->GetWindowRect(&rc);
    dialog->ScreenToClient(&rc);
    entry.rcClose = rc;
    entry.pCloseButton = pClose;
  }

  auto* pBrowser = new CExplorerWebeb;
  pBrowser->m_bDeleteWhenDestroyed = true;
  CRect rcDlg;
  dialog->GetWindowRect(&rcDlg);
  const int W = rcDlg.Width(), H = rcDlg.Height();
  pBrowser->CreateControl(CLSID_WebBrowser, u"", WS_VISIBLE | BS_OWNERDRAW, CRect(-1, 77, W, H - 30), dialog,
                          static_cast<UINT>(id + BROWSER_ID_OFFSET));
  pBrowser->Navigate(entry.szAddress);
  entry.pBrowser = pBrowser;
  return true;
}

void PlaceBrowser(CExplorerWebeb* browser, CZimbrelDlg* dialog) {
  if (browser == nullptr) return;
  CRect rc;
  dialog->GetWindowRect(&rc);
  // In a dialog of 900 by 600 the browser is 900 by 490 and spans y 78 to 568, leaving 32 pixels
  // below it.
  browser->SetWindowPos(dialog, -1, 78, rc.Width(), rc.Height() - 110, SWP_NOZORDER);
}
