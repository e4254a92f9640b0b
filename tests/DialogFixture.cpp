#include "DialogFixture.h"

#include "WindowSystem.h"
#include "app/ChromeLayout.h"

std::u16string U16(const char* utf8) {
  std::u16string out;
  for (const auto* p = reinterpret_cast<const unsigned char*>(utf8); *p != 0;) {
    std::uint32_t c = *p++;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    c &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
    for (int i = 0; i < extra && *p != 0; ++i) c = (c << 6) | (*p++ & 0x3F);
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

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
  static const std::vector<std::u16string> none;
  const zhost::WebViewState* view = host.WebView(entry.pBrowser->m_hWnd);
  return view != nullptr ? view->navigations : none;
}
