// A main dialog running on a fresh headless host, the way every behaviour
// test drives the program: created from its template, initialised, pumped.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HeadlessDriver.h"
#include "app/ZimbrelDlg.h"
#include "controls/ButtonEx.h"
#include "controls/ExplorerWebeb.h"
#include "controls/StaticEx.h"
#include "host/Text.h"
#include "tabs/TabManager.h"

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  zhost::HeadlessDriver host;
};

class DialogTest : public HeadlessTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  HWND Top() const { return dlg->m_hWnd; }
  CTabManager& Tabs() const { return *dlg->m_pTabManager; }
  // The dialog's window rectangle becomes (0, 0, w, h).
  void Resize(int w, int h);
  // A child window's rectangle in the dialog's client coordinates.
  CRect ClientRectOf(CWnd* wnd) const;
  // Every chrome control, and the clear-cache area the dialog keeps, sits where
  // ChromeLayout puts it for the dialog's present window size (the size the
  // dialog's layout pass reads). The figures themselves are in ChromeLayoutTest.
  void ExpectChromeWhereChromeLayoutPutsIt() const;
  // Addresses the browser of a tab was sent to, in order.
  const std::vector<std::u16string>& Navigations(const TabEntry& entry) const;
  void OpenInTab(const char16_t* title, const char16_t* address) {
    OpenLink(title, dlg->m_pTabManager, OPEN_IN_TAB, address);
    host.Pump();
  }

  std::unique_ptr<CZimbrelDlg> dlg;
};

// Readable failure messages for the geometry records.
namespace zhost {  // where RECT lives, for the test framework to find it
inline void PrintTo(const RECT& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
}  // namespace zhost
inline void PrintTo(const CRect& r, std::ostream* os) { zhost::PrintTo(static_cast<const RECT&>(r), os); }
inline void PrintTo(const CPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
