// The boss key hides the sound too: a hidden window's pages play on unheard,
// and every way of showing the window again gives their sound back.
#include <functional>

#include "DialogFixture.h"

namespace {

class HiddenSoundTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    OpenInTab(u"游戏", u"http://127.0.0.1:8765/e2e/tone.html");
    ASSERT_EQ(Tabs().m_entries.size(), 2u);
  }
  // Whether each tab's web view is muted, in tab order.
  std::vector<bool> Muted() const {
    std::vector<bool> muted;
    for (const TabEntry& entry : Tabs().m_entries) muted.push_back(host.WebViewOf(entry.pBrowser->m_hWnd)->muted);
    return muted;
  }
  const std::vector<bool> kAll = {true, true};
  const std::vector<bool> kNone = {false, false};
};

TEST_F(HiddenSoundTest, EscapeMutesEveryTabAndEveryWayBackUnmutesThem) {
  using zhost::SurfaceChange;
  struct Way {
    const char* name;
    std::function<void()> show;
  } ways[] = {
      {"Escape", [this] { host.KeyDown(VK_ESCAPE); }},
      {"the icon's double click", [this] { host.TrayEvent(zhost::TrayEvent::LeftDouble); }},
      {"the icon's 显示主窗口",
       [this] {
         host.AnswerMenu(ID_TRAY_SHOW);
         host.TrayEvent(zhost::TrayEvent::RightDown);
       }},
      // Where no notification area shows the icon the host shows the hidden
      // window minimized; the desktop or a second start restores it.
      {"a restore by the desktop",
       [this] {
         CRect rc;
         dlg->GetWindowRect(&rc);
         host.ChangeSurface(Top(), rc, SurfaceChange::Minimized);
         EXPECT_EQ(Muted(), kAll) << "minimized while hidden";
         host.ChangeSurface(Top(), rc, SurfaceChange::Restored);
       }},
  };
  EXPECT_EQ(Muted(), kNone);
  for (const Way& way : ways) {
    // Pressed in a page, as a player would.
    host.FocusPage(Tabs().m_entries[1].pBrowser->m_hWnd);
    host.KeyDown(VK_ESCAPE);
    ASSERT_FALSE(dlg->IsWindowVisible()) << way.name;
    EXPECT_EQ(Muted(), kAll) << way.name;
    way.show();
    ASSERT_TRUE(dlg->IsWindowVisible()) << way.name;
    EXPECT_EQ(Muted(), kNone) << way.name;
  }
  // The pages were neither reloaded nor sent anywhere meanwhile.
  for (const TabEntry& entry : Tabs().m_entries) EXPECT_EQ(Navigations(entry).size(), 1u);
}

// Players listen to a game minimized: that is not the boss key.
TEST_F(HiddenSoundTest, MinimizingKeepsTheSound) {
  EXPECT_EQ(Muted(), kNone);
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MIN, BN_CLICKED), 0);
  host.Pump();
  ASSERT_TRUE(dlg->IsIconic());
  EXPECT_EQ(Muted(), kNone);
  CRect rc;
  dlg->GetWindowRect(&rc);
  host.ChangeSurface(Top(), rc, zhost::SurfaceChange::Restored);
  EXPECT_FALSE(dlg->IsIconic());
  EXPECT_EQ(Muted(), kNone);
  // Escape on a minimized window hides it, and its sound.
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MIN, BN_CLICKED), 0);
  host.KeyDown(VK_ESCAPE);
  EXPECT_FALSE(dlg->IsWindowVisible());
  EXPECT_EQ(Muted(), kAll);
}

TEST_F(HiddenSoundTest, ATabOpenedWhileHiddenStartsMutedAndIsHeardOnceShown) {
  host.KeyDown(VK_ESCAPE);
  ASSERT_FALSE(dlg->IsWindowVisible());
  OpenInTab(u"活动", u"http://127.0.0.1:8765/events/1.html");
  ASSERT_EQ(Tabs().m_entries.size(), 3u);
  EXPECT_EQ(Muted(), (std::vector<bool>{true, true, true}));
  host.TrayEvent(zhost::TrayEvent::LeftDouble);
  EXPECT_EQ(Muted(), (std::vector<bool>{false, false, false}));
  // Closing a tab while hidden leaves the others muted, and shown, heard.
  host.KeyDown(VK_ESCAPE);
  Tabs().CloseTab(Tabs().m_entries[2].nID);
  host.Pump();
  EXPECT_EQ(Muted(), kAll);
  host.KeyDown(VK_ESCAPE);
  EXPECT_EQ(Muted(), kNone);
}

}  // namespace
