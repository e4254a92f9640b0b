// Start-up, the dialog's own handlers, and the ways the program ends.
#include "DialogFixture.h"
#include "PortalConfig.h"
#include "app/ZimbrelApp.h"
#include "private/WindowSystem.h"

namespace {

using StartupTest = DialogTest;

// The fixture's dialog is already up when the body runs, so the checks read the finished result:
// the host's surface record first, then the dialog's buttons, then the tab manager.
TEST_F(StartupTest, InitialisationBuildsTheWindowAndTheFirstTab) {
  const zhost::SurfaceRecord* surface = host.SurfaceOf(Top());
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->title, u"Tolvo星澜");
  EXPECT_TRUE(surface->taskbarEntry);
  EXPECT_EQ(surface->state, zhost::SurfaceState::Normal);
  ASSERT_TRUE(surface->icon);
  EXPECT_EQ(surface->icon->width, 128);
  // Masking with both bits and comparing with WS_POPUP alone proves two things at once: the popup
  // bit is set and the child bit is clear.
  EXPECT_EQ(dlg->GetStyle() & (WS_POPUP | WS_CHILD), WS_POPUP);
  EXPECT_TRUE(dlg->m_bInitialized);

  struct Size {
    CWnd* wnd;
    int w, h;
  } sizes[] = {{&dlg->m_btnMin, 34, 22}, {&dlg->m_btnMax, 34, 22}, {&dlg->m_btnClose, 34, 22},
               {&dlg->m_btnLine1, 1, 19}, {&dlg->m_btnLine2, 1, 19}, {&dlg->m_btnGrip, 8, 8}};
  for (const Size& s : sizes) {
    CRect rc = ClientRectOf(s.wnd);
    EXPECT_EQ(rc.Width(), s.w) << s.wnd->GetDlgCtrlID();
    EXPECT_EQ(rc.Height(), s.h) << s.wnd->GetDlgCtrlID();
  }
  // The logo: the one button with id 0, 64 x 64 at (15, 5).
  CWnd* logo = dlg->GetDlgItem(0);
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(ClientRectOf(logo), CRect(15, 5, 79, 69));

  ASSERT_EQ(Tabs().m_entries.size(), 1u);
  EXPECT_EQ(std::u16string(Tabs().m_entries[0].szTitle), u"游戏中心");
  // Comparing the whole list, not just its last element, also proves that the page was loaded
  // exactly once.
  EXPECT_EQ(Navigations(Tabs().m_entries[0]),
            (std::vector<std::u16string>{std::u16string(ZIMBREL_PORTAL_BASE) + u"/zimbrel_game.php"}));
  EXPECT_EQ(Tabs().m_activeId, 11024);
}

// A host whose dialog font measures 7 pixels per average character and 15
// per line, whatever fonts the machine has; other fonts as usual.
class FixedDialogFontHost : public zhost::HeadlessDriver {
 public:
  zhost::FontMetrics MeasureFont(const zhost::FontSpec& font) override {
    // Only the face name is compared, so the fixed metrics apply to that face at whatever size or
    // weight is asked for.
    if (font.face != u"MS Shell Dlg") return HeadlessDriver::MeasureFont(font);
    zhost::FontMetrics m;
    m.height = 15;
    m.ascent = 12;
    m.aveCharWidth = 7;
    return m;
  }
};

// Stands apart from DialogTest because the measuring host must be installed before the dialog
// exists. On the way out the window system is reset while the host is still installed, and only
// then is the host pointer cleared.
class DialogFontTest : public ::testing::Test {
 protected:
  void SetUp() override { zhost::InstallHost(&host); }
  void TearDown() override {
    zplat::WindowSystem::Get().Reset();
    zhost::InstallHost(nullptr);
  }
  FixedDialogFontHost host;
};

TEST_F(DialogFontTest, TheTemplateSizeComesFromTheDialogFontsMetrics) {
  // The screen has to be set before Create, since the test expects the new window at the work
  // area's corner. With the top at 40, the bottom edge comes to 40 + 774 = 814.
  host.SetScreen({0, 0, 1920, 1080}, {0, 40, 1920, 1080});  // a panel along the top
  CZimbrelDlg dialog;
  ASSERT_TRUE(dialog.Create(IDD_MAIN));
  host.Pump();
  // 568 x 413 dialog units of "MS Shell Dlg" 9 pt, at the work area's corner:
  // 568 * 7 / 4 = 994 wide, 413 * 15 / 8 = 774.375 high, rounded to 774.
  CRect rc;
  dialog.GetWindowRect(&rc);
  EXPECT_EQ(rc, CRect(0, 40, 994, 814));
  dialog.DestroyWindow();
}

TEST_F(StartupTest, SystemCommandsSixteenToThirtyOneDoNothing) {
  // The three ids differ only in their low four bits, which Windows reserves in WM_SYSCOMMAND: 16,
  // 23 and 31 all mask to 16. SC_MINIMIZE afterwards shows that real commands still get through.
  for (UINT id : {16u, 23u, 31u}) {
    dlg->SendMessage(WM_SYSCOMMAND, id, 0);
    EXPECT_FALSE(dlg->IsIconic()) << id;
  }
  dlg->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(dlg->IsIconic());
  dlg->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(dlg->IsIconic());
}

TEST_F(StartupTest, QueryDragIconGivesTheApplicationIcon) {
  EXPECT_EQ(reinterpret_cast<HICON>(dlg->SendMessage(WM_QUERYDRAGICON)), dlg->m_hIcon);
  EXPECT_NE(dlg->m_hIcon, nullptr);
}

TEST_F(HeadlessTest, ADialogThatNeverHadAWindowDestroysCleanly) {
  // The count is taken before the inner block, whose end runs the destructor, so any GDI object
  // left by constructor or destructor shows up as a difference.
  size_t gdi = zplat::GdiObjectCount();
  { CZimbrelDlg unused; }
  EXPECT_EQ(zplat::GdiObjectCount(), gdi);
  EXPECT_EQ(zplat::WindowSystem::Get().WindowCount(), 0u);
}

TEST_F(HeadlessTest, ClosingEndsTheModalLoopAndTheWindowGoes) {
  CZimbrelDlg dialog;
  HWND seen = nullptr;
  // DoModal blocks until the dialog ends, so the closing action is queued beforehand and runs from
  // inside the modal loop. The handle is saved there for the checks made after the window is gone.
  host.WhenIdle([&] {
    seen = dialog.m_hWnd;
    EXPECT_EQ(dialog.m_pTabManager->m_entries.size(), 1u);
    dialog.SendMessage(WM_CLOSE);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_NE(seen, nullptr);
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_EQ(host.SurfaceOf(seen), nullptr);
  EXPECT_EQ(zplat::WindowSystem::Get().WindowCount(), 0u);
}

TEST_F(HeadlessTest, TheApplicationRunsTheDialogAndReturnsFalse) {
  // Set from inside the loop, because by the time InitInstance returns the main window no longer
  // exists. FALSE is MFC's way to say that no message loop should follow.
  bool ran = false;
  host.WhenIdle([&] {
    ran = AfxGetApp()->m_pMainWnd != nullptr && AfxGetApp()->m_pMainWnd->IsWindowVisible();
    AfxGetApp()->m_pMainWnd->SendMessage(WM_CLOSE);
  });
  EXPECT_EQ(theApp.InitInstance(), FALSE);
  EXPECT_TRUE(ran);
  EXPECT_EQ(theApp.m_dwRestartManagerSupportFlags, 1u);
  EXPECT_EQ(theApp.m_strRegistryKey, u"应用程序向导生成的本地应用程序");
  EXPECT_EQ(zplat::WindowSystem::Get().WindowCount(), 0u);
}

}  // namespace
