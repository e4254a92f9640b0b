#include "DialogFixture.h"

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

const std::vector<std::u16string>& DialogTest::Navigations(const TabEntry& entry) const {
  static const std::vector<std::u16string> none;
  const zhost::WebViewState* view = host.WebViewOf(entry.pBrowser->m_hWnd);
  return view != nullptr ? view->navigations : none;
}
