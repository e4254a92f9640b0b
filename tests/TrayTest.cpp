// The notification-area icon through the real dialog.
#include "DialogFixture.h"

namespace {

class TrayTest : public DialogTest {
 protected:
  void Tray(zhost::TrayEvent event) { host.TrayEvent(event); }
};

// Records what reaches the base window procedure.
class CRecordingDlg : public CZimbrelDlg {
 public:
  std::vector<UINT> seen;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT r = CZimbrelDlg::DefWindowProc(message, wParam, lParam);
    seen.push_back(message);
    return r;
  }
};

TEST_F(TrayTest, TheIconRecordIsFilledAndTheIconAdded) {
  const NOTIFYICONDATAW& nid = dlg->m_nid;
  EXPECT_EQ(nid.cbSize, 956u);
  EXPECT_EQ(nid.hWnd, Top());
  EXPECT_EQ(nid.uID, 128u);
  EXPECT_EQ(nid.uFlags, 7u);
  EXPECT_EQ(nid.uCallbackMessage, 1125u);
  EXPECT_EQ(nid.hIcon, dlg->m_hIcon);
  EXPECT_EQ(std::u16string(nid.szTip), u"Tolvo星澜");
  EXPECT_EQ(nid.dwState, 0u);
  EXPECT_EQ(nid.uVersion, 0u);
  ASSERT_EQ(host.TrayIcons().size(), 1u);
  EXPECT_EQ(host.TrayIcons()[0]->tip, u"Tolvo星澜");
  EXPECT_TRUE(host.TrayIcons()[0]->icon);
}

TEST_F(TrayTest, ARightPressOpensTheTwoEntryMenuAtTheCursor) {
  host.MouseMove(1500, 1030);
  Tray(zhost::TrayEvent::RightDown);
  ASSERT_EQ(host.Menus().size(), 1u);
  const zhost::MenuCall& menu = host.Menus()[0];
  ASSERT_EQ(menu.items.size(), 2u);
  EXPECT_EQ(menu.items[0].text, u"显示主窗口");
  EXPECT_EQ(menu.items[0].command, ID_TRAY_SHOW);
  EXPECT_EQ(menu.items[1].text, u"退出");
  EXPECT_EQ(menu.items[1].command, ID_TRAY_EXIT);
  EXPECT_EQ(menu.at, (POINT{1500, 1030}));
  EXPECT_EQ(menu.owner, Top());
  // Closed without a choice: nothing changes.
  EXPECT_TRUE(dlg->IsWindowVisible());
  EXPECT_FALSE(dlg->HasEnded());
}

// A notification area that draws the menu itself asks for it: the program
// answers with its own menu, as to a right press.
TEST_F(TrayTest, AMenuWantedIsAnsweredWithTheRightPressMenu) {
  Tray(zhost::TrayEvent::MenuWanted);
  ASSERT_EQ(host.Menus().size(), 1u);
  ASSERT_EQ(host.Menus()[0].items.size(), 2u);
  EXPECT_EQ(host.Menus()[0].items[0].command, ID_TRAY_SHOW);
  EXPECT_EQ(host.Menus()[0].items[1].command, ID_TRAY_EXIT);
}

TEST_F(TrayTest, ShowAndDoubleClickBringBackAHiddenOrMaximizedWindow) {
  struct Case {
    bool maximize;
    bool useMenu;
  } cases[] = {{false, true}, {true, true}, {false, false}, {true, false}};
  dlg->MoveWindow(100, 100, 800, 600);
  host.Pump();
  for (const Case& c : cases) {
    if (c.maximize) dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAX, BN_CLICKED), 0);
    host.KeyDown(VK_ESCAPE);
    ASSERT_FALSE(dlg->IsWindowVisible());
    if (c.useMenu) {
      host.AnswerMenu(ID_TRAY_SHOW);
      Tray(zhost::TrayEvent::RightDown);
    } else {
      Tray(zhost::TrayEvent::LeftDouble);
    }
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_FALSE(dlg->m_bMaximized);
    CRect rc;
    dlg->GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(100, 100, 900, 700)) << c.maximize << c.useMenu;
    // The maximize images are back: a press maximizes again.
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAX, BN_CLICKED), 0);
    EXPECT_TRUE(dlg->m_bMaximized);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAX, BN_CLICKED), 0);
  }
}

// Without a notification area the host shows a window the boss key hid as
// minimized, and reports it restored when the user brings it back through
// the desktop: the window is shown again, as it was, and the boss key and
// the icon go on toggling it.
TEST_F(TrayTest, AHiddenWindowTheDesktopBringsBackIsShownAgain) {
  using zhost::SurfaceChange, zhost::SurfaceState;
  for (bool maximize : {false, true}) {
    dlg->MoveWindow(100, 100, 800, 600);
    host.Pump();
    if (maximize) dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAX, BN_CLICKED), 0);
    host.Pump();
    CRect before;
    dlg->GetWindowRect(&before);
    host.KeyDown(VK_ESCAPE);
    ASSERT_FALSE(dlg->IsWindowVisible());
    // Minimized in the desktop's eyes, hidden in the program's.
    host.ChangeSurface(Top(), before, SurfaceChange::Minimized);
    EXPECT_FALSE(dlg->IsWindowVisible()) << maximize;
    EXPECT_EQ(host.SurfaceOf(Top())->state, SurfaceState::Hidden) << maximize;
    host.ChangeSurface(Top(), before, SurfaceChange::Restored);
    EXPECT_TRUE(dlg->IsWindowVisible()) << maximize;
    EXPECT_FALSE(dlg->IsIconic()) << maximize;
    EXPECT_EQ(dlg->m_bMaximized, maximize);
    EXPECT_EQ(host.SurfaceOf(Top())->state, maximize ? SurfaceState::Maximized : SurfaceState::Normal);
    CRect after;
    dlg->GetWindowRect(&after);
    EXPECT_EQ(after, before) << maximize;
    // The boss key hides it again and brings it back; so does the icon.
    host.KeyDown(VK_ESCAPE);
    EXPECT_FALSE(dlg->IsWindowVisible()) << maximize;
    EXPECT_EQ(host.SurfaceOf(Top())->state, SurfaceState::Hidden) << maximize;
    host.KeyDown(VK_ESCAPE);
    EXPECT_TRUE(dlg->IsWindowVisible()) << maximize;
    host.KeyDown(VK_ESCAPE);
    Tray(zhost::TrayEvent::LeftDouble);
    EXPECT_TRUE(dlg->IsWindowVisible()) << maximize;
    EXPECT_FALSE(dlg->m_bMaximized);
  }
}

TEST_F(TrayTest, ExitClosesWithoutAskingAndTheIconGoes) {
  host.AnswerMenu(ID_TRAY_EXIT);
  Tray(zhost::TrayEvent::RightDown);
  EXPECT_TRUE(host.MessageBoxes().empty());
  EXPECT_TRUE(dlg->HasEnded());
  dlg->DestroyWindow();
  EXPECT_TRUE(host.TrayIcons().empty());
}

TEST_F(TrayTest, OnlyTheEventInLParamCountsAndEveryMessageReachesTheBase) {
  dlg->DestroyWindow();
  auto recording = std::make_unique<CRecordingDlg>();
  ASSERT_TRUE(recording->Create(IDD_MAIN));
  host.Pump();
  recording->ShowWindow(SW_HIDE);
  for (LPARAM event : {LPARAM{WM_LBUTTONDOWN}, LPARAM{WM_LBUTTONUP}, LPARAM{WM_MOUSEMOVE}, LPARAM{WM_RBUTTONUP}})
    recording->SendMessage(WM_TRAYICON, 77, event);
  EXPECT_FALSE(recording->IsWindowVisible());
  EXPECT_TRUE(host.Menus().empty());
  recording->seen.clear();
  recording->SendMessage(WM_TRAYICON, 12345, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(recording->IsWindowVisible());
  EXPECT_EQ(recording->seen.back(), WM_TRAYICON);
  recording->DestroyWindow();
}

}  // namespace
