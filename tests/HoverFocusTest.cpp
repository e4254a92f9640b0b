// The hover-focus timer, tick by tick on the virtual clock.
#include <cstdlib>

#include "DialogFixture.h"

namespace {

class HoverFocusTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    dlg->MoveWindow(0, 0, 800, 600);
    host.Pump();
  }
  void PointAt(CWnd* wnd) {
    CRect rc;
    wnd->GetWindowRect(&rc);
    host.MouseMove(rc.left + rc.Width() / 2, rc.top + rc.Height() / 2);
  }
  void Tick() { host.Advance(HOVER_PERIOD_MS); }
  CWnd* Focus() const { return CWnd::GetFocus(); }
  CButtonEx* Close(int tab) const { return Tabs().m_entries[static_cast<size_t>(tab)].pCloseButton; }
};

TEST_F(HoverFocusTest, CaptionButtonsTakeTheFocusWhileThePointerRestsOnThem) {
  PointAt(&dlg->m_btnMax);
  host.Advance(HOVER_PERIOD_MS - 1);
  EXPECT_NE(Focus(), &dlg->m_btnMax);
  host.Advance(1);
  EXPECT_EQ(Focus(), &dlg->m_btnMax);
  // Straight onto another caption button: it gets the focus at the next tick.
  PointAt(&dlg->m_btnClose);
  Tick();
  EXPECT_EQ(Focus(), &dlg->m_btnClose);
  // Off onto the free surface: the dialog takes the focus back.
  host.MouseMove(400, 40);
  Tick();
  EXPECT_EQ(Focus(), dlg.get());
}

// Another window over a caption button: the button is not the window under
// the pointer, so it takes no focus, and a page keeps its own.
TEST_F(HoverFocusTest, AButtonUnderAnotherWindowIsNotHovered) {
  CRect rc;
  dlg->m_btnClose.GetWindowRect(&rc);
  host.Cover(RECT{rc.left - 20, rc.top, rc.right + 20, rc.bottom + 30});
  HWND page = Tabs().m_entries[0].pBrowser->m_hWnd;
  host.FocusPage(page);
  PointAt(&dlg->m_btnClose);
  Tick();
  Tick();
  EXPECT_EQ(Focus()->m_hWnd, page);
  // Uncovered, the same resting pointer makes it the hover button.
  host.Uncover();
  Tick();
  EXPECT_EQ(Focus(), &dlg->m_btnClose);
}

TEST_F(HoverFocusTest, TheFocusImageIsTheHoverImage) {
  CRect rc = ClientRectOf(&dlg->m_btnClose);
  COLORREF normal = host.Pixel(Top(), rc.left + 1, rc.top + 1);
  PointAt(&dlg->m_btnClose);
  Tick();
  COLORREF hover = host.Pixel(Top(), rc.left + 1, rc.top + 1);
  EXPECT_NE(hover, normal);
  EXPECT_LE(std::abs(GetGValue(hover) - 242), 8);  // near the top of the light gradient
  EXPECT_EQ(GetBValue(hover), 255);
  host.MouseMove(400, 40);
  Tick();
  EXPECT_EQ(host.Pixel(Top(), rc.left + 1, rc.top + 1), normal);
}

TEST_F(HoverFocusTest, TabCloseButtonsTakeTheFocusEveryTickAndLoseItAfterwards) {
  OpenInTab(u"B", u"http://portal.test/b");
  PointAt(Close(1));
  Tick();
  EXPECT_EQ(Focus(), Close(1));
  Tick();
  EXPECT_EQ(Focus(), Close(1));
  host.MouseMove(400, 40);
  Tick();
  EXPECT_EQ(Focus(), dlg.get());
  // From a close button straight onto a caption button.
  PointAt(Close(1));
  Tick();
  PointAt(&dlg->m_btnMin);
  Tick();
  EXPECT_EQ(Focus(), &dlg->m_btnMin);
}

// A close button's pictures: the active tab's, an inactive tab's, and each
// one's hover picture while the pointer rests on it.
TEST_F(HoverFocusTest, CloseButtonsShowTheirTabsStateAndTheHover) {
  OpenInTab(u"B", u"http://portal.test/b");
  OpenInTab(u"C", u"http://portal.test/c");
  auto picture = [this](CWnd* button) {
    CRect rc = ClientRectOf(button);
    std::vector<COLORREF> pixels;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) pixels.push_back(host.Pixel(Top(), x, y));
    return pixels;
  };
  const auto active = picture(Close(2));
  const auto inactive = picture(Close(1));
  EXPECT_NE(active, inactive);
  PointAt(Close(1));
  Tick();
  const auto inactiveHover = picture(Close(1));
  EXPECT_NE(inactiveHover, inactive);
  PointAt(Close(2));
  Tick();  // from an earlier tab's button to a later one takes two ticks
  Tick();
  const auto activeHover = picture(Close(2));
  EXPECT_NE(activeHover, active);
  EXPECT_NE(activeHover, inactiveHover);
  EXPECT_EQ(picture(Close(1)), inactive);  // the pointer left it
  host.MouseMove(400, 40);
  Tick();
  EXPECT_EQ(picture(Close(2)), active);
  // Activated, a tab's close button takes the active pictures.
  Tabs().ActivateTab(Tabs().m_entries[1].nID);
  host.Pump();
  EXPECT_EQ(picture(Close(1)), active);
  EXPECT_EQ(picture(Close(2)), inactive);
}

TEST_F(HoverFocusTest, StraightFromOneCloseButtonToAnother) {
  OpenInTab(u"B", u"http://portal.test/b");
  OpenInTab(u"C", u"http://portal.test/c");
  // From an earlier tab's button to a later one: the dialog takes the focus
  // again in the same tick, the new button gets it for good at the next.
  PointAt(Close(1));
  Tick();
  PointAt(Close(2));
  Tick();
  EXPECT_EQ(Focus(), dlg.get());
  Tick();
  EXPECT_EQ(Focus(), Close(2));
  // From a later tab's button to an earlier one: at once.
  PointAt(Close(1));
  Tick();
  EXPECT_EQ(Focus(), Close(1));
}

TEST_F(HoverFocusTest, FocusElsewhereIsLeftAloneAndOtherTimersOnlyGetDefaults) {
  CWnd* browser = Tabs().m_entries[0].pBrowser;
  host.FocusPage(browser->m_hWnd);
  host.MouseMove(400, 40);
  Tick();
  EXPECT_EQ(Focus(), browser);
  // Resting on a caption button takes the focus from the page for good.
  PointAt(&dlg->m_btnMin);
  Tick();
  EXPECT_EQ(Focus(), &dlg->m_btnMin);
  host.MouseMove(400, 40);
  Tick();
  EXPECT_EQ(Focus(), dlg.get());
  PointAt(&dlg->m_btnMax);
  dlg->SendMessage(WM_TIMER, 2, 0);
  EXPECT_EQ(Focus(), dlg.get());
}

}  // namespace
