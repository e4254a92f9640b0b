// The dialog's window behaviour through the real dialog: layout passes,
// maximize and restore, closing, the keyboard rules, moving and resizing.
#include "DialogFixture.h"
#include "private/WindowSystem.h"

namespace {

class ChromeTest : public DialogTest {
 protected:
  CRect Rect(int id) const { return ClientRectOf(dlg->GetDlgItem(id)); }
  CRect WindowRect() const {
    CRect rc;
    dlg->GetWindowRect(&rc);
    return rc;
  }
  // The active page's area, which ChromeLayout does not give: below the tab row,
  // one pixel past the left edge, as wide as the window, 110 pixels less high.
  CRect PageArea() const {
    CRect win = WindowRect();
    return CRect(-1, 78, win.Width() - 1, win.Height() - 32);
  }
  CExplorerWebeb* Page() const { return Tabs().m_entries[0].pBrowser; }
};

TEST_F(ChromeTest, TheFirstLayoutPassUsesTheRealWindowSize) {
  ExpectChromeWhereChromeLayoutPutsIt();
  EXPECT_EQ(ClientRectOf(Page()), PageArea());
}

TEST_F(ChromeTest, ASizeMessageBeforeInitialisationMovesNothing) {
  // While the dialog is not initialised a size message only gets default processing.
  Resize(800, 600);
  CRect before = Rect(IDC_MIN);
  dlg->m_bInitialized = false;
  dlg->MoveWindow(0, 0, 900, 650);
  host.Pump();
  EXPECT_EQ(Rect(IDC_MIN), before);
  dlg->m_bInitialized = true;
  dlg->SendMessage(WM_SIZE, SIZE_RESTORED, 0);
  ExpectChromeWhereChromeLayoutPutsIt();  // for 900x650, a size the message does not carry
}

TEST_F(ChromeTest, EverySizeChangeLaysOutTheChromeAndThePage) {
  for (SIZE size : {SIZE{800, 600}, SIZE{1024, 768}, SIZE{640, 480}}) {
    SCOPED_TRACE(::testing::Message() << size.cx << "x" << size.cy);
    Resize(size.cx, size.cy);
    ASSERT_EQ(WindowRect(), CRect(0, 0, size.cx, size.cy));
    ExpectChromeWhereChromeLayoutPutsIt();
    // The window sits at the screen's corner, so the host's page is where the dialog put it.
    EXPECT_EQ(host.WebViewOf(Page()->m_hWnd)->rect, static_cast<RECT>(PageArea()));
  }
}

TEST_F(ChromeTest, MaximizeFillsTheWorkAreaAndRestoreBringsThePlacementBack) {
  host.SetScreen(RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040});
  dlg->MoveWindow(100, 50, 800, 600);
  host.Pump();
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAX, BN_CLICKED), 0);
  host.Pump();
  EXPECT_TRUE(dlg->m_bMaximized);
  EXPECT_EQ(WindowRect(), CRect(0, 0, 1920, 1040));
  ExpectChromeWhereChromeLayoutPutsIt();
  EXPECT_EQ(host.SurfaceOf(Top())->rect, (RECT{0, 0, 1920, 1040}));

  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAX, BN_CLICKED), 0);
  host.Pump();
  EXPECT_FALSE(dlg->m_bMaximized);
  EXPECT_EQ(WindowRect(), CRect(100, 50, 900, 650));
  ExpectChromeWhereChromeLayoutPutsIt();
}

// The maximize button shows the restore pictures while the window is
// maximized, and the maximize ones again after a restore by the button or by
// the tray's "show".
TEST_F(ChromeTest, TheMaximizeButtonsPicturesFollowTheState) {
  auto picture = [this] {
    CRect rc = ClientRectOf(&dlg->m_btnMax);
    std::vector<COLORREF> pixels;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) pixels.push_back(host.Pixel(Top(), x, y));
    return pixels;
  };
  auto toggle = [this] {
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAX, BN_CLICKED), 0);
    host.Pump();
  };
  const std::vector<COLORREF> maximize = picture();
  toggle();
  const std::vector<COLORREF> restore = picture();
  EXPECT_NE(restore, maximize);
  toggle();
  EXPECT_EQ(picture(), maximize);
  toggle();
  ASSERT_EQ(picture(), restore);
  dlg->SendMessage(WM_COMMAND, ID_TRAY_SHOW, 0);
  host.Pump();
  EXPECT_FALSE(dlg->m_bMaximized);
  EXPECT_EQ(picture(), maximize);
}

TEST_F(ChromeTest, MaximizeUsesTheWorkAreasBottomFromTheScreenCorner) {
  host.SetScreen(RECT{0, 0, 1920, 1080}, RECT{0, 40, 1920, 1080});  // a task bar at the top
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAX, BN_CLICKED), 0);
  host.Pump();
  EXPECT_EQ(WindowRect(), CRect(0, 0, 1920, 1080));
}

TEST_F(ChromeTest, MinimizeKeepsTheMaximizeState) {
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAX, BN_CLICKED), 0);
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MIN, BN_CLICKED), 0);
  host.Pump();
  EXPECT_TRUE(dlg->IsIconic());
  EXPECT_TRUE(dlg->m_bMaximized);
  EXPECT_EQ(host.SurfaceOf(Top())->state, zhost::SurfaceState::Minimized);
}

TEST_F(ChromeTest, TheWindowManagersMinimizeAndRestoreAreFollowed) {
  using zhost::SurfaceChange;
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAX, BN_CLICKED), 0);
  host.Pump();
  const RECT maximized = WindowRect();
  host.ChangeSurface(Top(), maximized, SurfaceChange::Minimized);
  EXPECT_TRUE(dlg->IsIconic());
  EXPECT_EQ(host.SurfaceOf(Top())->state, zhost::SurfaceState::Minimized);
  // Back from the taskbar: maximized again, as it was minimized from there.
  host.ChangeSurface(Top(), maximized, SurfaceChange::Restored);
  EXPECT_FALSE(dlg->IsIconic());
  EXPECT_EQ(host.SurfaceOf(Top())->state, zhost::SurfaceState::Maximized);
  EXPECT_EQ(WindowRect(), CRect(maximized));
  // A restore of a window that is not minimized changes nothing but the place.
  host.ChangeSurface(Top(), RECT{10, 20, 810, 620}, SurfaceChange::Restored);
  EXPECT_EQ(host.SurfaceOf(Top())->state, zhost::SurfaceState::Maximized);
  EXPECT_EQ(WindowRect(), CRect(10, 20, 810, 620));
}

TEST_F(ChromeTest, CloseAsksFirstAndOnlyOkCloses) {
  host.AnswerMessageBox(zhost::BoxAnswer::Cancel);
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CLOSE, BN_CLICKED), 0);
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  const zhost::MessageBoxCall& box = host.MessageBoxes()[0];
  EXPECT_EQ(box.text, u"你确认要退出微端吗？\n");
  EXPECT_EQ(box.caption, u"登录器");
  EXPECT_EQ(box.type, (zhost::BoxType{zhost::BoxType::Buttons::OkCancel, zhost::BoxType::Icon::Warning}));
  EXPECT_EQ(box.owner, Top());
  EXPECT_FALSE(dlg->HasEnded());

  host.AnswerMessageBox(zhost::BoxAnswer::Ok);
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CLOSE, BN_CLICKED), 0);
  EXPECT_TRUE(dlg->HasEnded());
  EXPECT_EQ(dlg->ModalResult(), IDCANCEL);
}

TEST_F(ChromeTest, ReturnNeverReachesAPageButOtherKeysDo) {
  host.FocusPage(Tabs().m_entries[0].pBrowser->m_hWnd);
  EXPECT_TRUE(host.KeyDown(VK_RETURN));   // discarded by the dialog
  EXPECT_FALSE(host.KeyDown('A'));        // handed on to the page
  EXPECT_FALSE(host.KeyUp(VK_RETURN));    // only key-downs are filtered
  EXPECT_EQ(host.KeysToPages(), (std::vector<unsigned>{'A'}));
  EXPECT_TRUE(dlg->IsWindowVisible());
  EXPECT_FALSE(dlg->HasEnded());  // Return did not stand for OK
}

TEST_F(ChromeTest, KeysAPageAnswersItselfPassTheFilter) {
  // Reload, zoom, history, print and find are the page's: the dialog must hand
  // them and their modifiers on, key-down and key-up alike.
  const std::vector<unsigned> keys = {
      0x74 /* F5 */,    0x72 /* F3 */,   'R', 'F', 'P', '0', 0xBB /* = + */, 0xBD /* - */, 0x6B /* keypad + */,
      0x25 /* left */,  0x27 /* right */, 0x11 /* Ctrl */, 0x12 /* Alt */, 0x10 /* Shift */};
  host.FocusPage(Tabs().m_entries[0].pBrowser->m_hWnd);
  for (unsigned key : keys) {
    EXPECT_FALSE(host.KeyDown(key)) << key;
    EXPECT_FALSE(host.KeyUp(key)) << key;
  }
  EXPECT_EQ(host.KeysToPages(), keys);
  EXPECT_TRUE(dlg->IsWindowVisible());
}

TEST_F(ChromeTest, EscapeHidesAndShowsAutoRepeatIncluded) {
  host.FocusPage(Tabs().m_entries[0].pBrowser->m_hWnd);
  EXPECT_TRUE(host.KeyDown(VK_ESCAPE));
  EXPECT_FALSE(dlg->IsWindowVisible());
  EXPECT_EQ(host.SurfaceOf(Top())->state, zhost::SurfaceState::Hidden);
  // A key-down that still reaches the dialog while hidden shows it again.
  EXPECT_TRUE(host.KeyDown(VK_ESCAPE, true));
  EXPECT_TRUE(dlg->IsWindowVisible());
  EXPECT_TRUE(host.KeysToPages().empty());
  EXPECT_FALSE(dlg->HasEnded());
}

TEST_F(ChromeTest, APressOnTheFreeSurfaceMovesTheWindowWithThePointer) {
  dlg->MoveWindow(100, 100, 800, 600);
  host.Pump();
  host.MouseDown(100 + 400, 100 + 30);
  EXPECT_TRUE(host.Dragging());
  host.MouseMove(100 + 450, 100 + 80);
  host.MouseUp(100 + 450, 100 + 80);
  EXPECT_EQ(WindowRect(), CRect(150, 150, 950, 750));
}

TEST_F(ChromeTest, TheRightAndBottomEdgesResizeAndTheLayoutFollows) {
  dlg->MoveWindow(100, 100, 800, 600);
  host.Pump();
  struct Case {
    int x, y, dx, dy;
    CRect expected;
  } cases[] = {
      {100 + 798, 100 + 40, 50, 0, CRect(100, 100, 950, 700)},      // right edge, above the page
      {100 + 300, 100 + 598, 0, 40, CRect(100, 100, 950, 740)},     // bottom edge
      {100 + 849, 100 + 639, -49, -39, CRect(100, 100, 901, 701)},  // bottom-right corner
  };
  for (const Case& c : cases) {
    host.MouseMove(c.x, c.y);
    host.MouseDown(c.x, c.y);
    host.MouseMove(c.x + c.dx, c.y + c.dy);
    host.MouseUp(c.x + c.dx, c.y + c.dy);
    SCOPED_TRACE(::testing::Message() << "pressed at " << c.x << "," << c.y);
    EXPECT_EQ(WindowRect(), c.expected);
    ExpectChromeWhereChromeLayoutPutsIt();
  }
}

TEST_F(ChromeTest, SizingCursorsShowOverTheEdges) {
  dlg->MoveWindow(100, 100, 800, 600);
  host.Pump();
  host.MouseMove(100 + 799, 100 + 300);
  EXPECT_EQ(host.Cursor(), zhost::CursorShape::SizeWE);
  host.MouseMove(100 + 400, 100 + 599);
  EXPECT_EQ(host.Cursor(), zhost::CursorShape::SizeNS);
  host.MouseMove(100 + 1, 100 + 1);  // a cursor zone that does not resize
  EXPECT_EQ(host.Cursor(), zhost::CursorShape::SizeNWSE);
  host.MouseDown(100 + 1, 100 + 1);
  host.MouseMove(100 + 11, 100 + 21);
  host.MouseUp(100 + 11, 100 + 21);
  EXPECT_EQ(WindowRect(), CRect(110, 120, 910, 720));  // a move, not a resize
}

TEST_F(ChromeTest, PressesOnTheGripSeparatorsAndLogoNeitherMoveNorResize) {
  CRect before = WindowRect();
  for (int id : {IDC_GRIP, IDC_LINE1, 0}) {
    CRect rc = Rect(id);
    host.MouseDown(before.left + rc.left + rc.Width() / 2, before.top + rc.top + rc.Height() / 2);
    EXPECT_FALSE(host.Dragging()) << id;
    host.MouseUp(before.left + rc.left + rc.Width() / 2, before.top + rc.top + rc.Height() / 2);
  }
  EXPECT_EQ(WindowRect(), before);
  EXPECT_FALSE(dlg->HasEnded());
}

}  // namespace
