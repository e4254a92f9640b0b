/*
 * Brings the real dialog up on a test host for each test and takes it down again. The host is
 * installed before the dialog is created, and the dialog goes before the window system is reset
 * and the host removed. The helpers measure controls in client coordinates and compare them with
 * ChromeLayout.
 */
#include "DialogFixture.h"

#include "app/ChromeLayout.h"
#include "private/WindowSystem.h"

void HeadlessTest::SetUp() { zhost::InstallHost(&host); }

void HeadlessTest::TearDown() {
  zplat::WindowSystem::Get().Reset();
  zhost::InstallHost(nullptr);
}

void DialogTest::SetUp() {
  HeadlessTest::SetUp();
  dlg = std::make_unique<CZimbrelDlg>();
  ASSERT_TRUE(dlg->Create(IDD_MAIN));
  host.Pump();
}

void DialogTest::TearDown() {
  // TearDown also runs after a failed SetUp, so there may be no dialog, or no window left to
  // destroy.
  if (dlg && dlg->m_hWnd != nullptr) dlg->DestroyWindow();
  dlg.reset();
  HeadlessTest::TearDown();
}

void DialogTest::Resize(int w, int h) {
  dlg->MoveWindow(0, 0, w, h);
  host.Pump();
}

CRect DialogTest::ClientRectOf(CWnd* wnd) const {
  CRect rc;
  wnd->GetWindowRect(&rc);
  dlg->ScreenToClient(&rc);
  return rc;
}

void DialogTest::ExpectChromeWhereChromeLayoutPutsIt() const {
  CRect win;
  dlg->GetWindowRect(&win);
  const ChromeLayoutResult layout = ChromeLayout(win.Width(), win.Height());
  for (const ChromePlacement& p : layout.placements) {
    CWnd* control = dlg->GetDlgItem(p.nID);
    if (control == nullptr) {
      ADD_FAILURE() << "no control " << p.nID;
      continue;
    }
    EXPECT_EQ(ClientRectOf(control), CRect(p.x, p.y, p.x + p.cx, p.y + p.cy))
        << "control " << p.nID << " in a " << win.Width() << "x" << win.Height() << " window";
  }
  EXPECT_EQ(dlg->m_rcClearCache, layout.rcClearCache) << "in a " << win.Width() << "x" << win.Height() << " window";
}

const std::vector<std::u16string>& DialogTest::Navigations(const TabEntry& entry) const {
  // Static, so the returned reference stays valid when the host has no page for the browser.
  static const std::vector<std::u16string> none;
  const zhost::WebViewState* view = host.WebViewOf(entry.pBrowser->m_hWnd);
  return view != nullptr ? view->navigations : none;
}
