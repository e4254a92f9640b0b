// The row of navigation links: labels, presses and the hover lift.
#include "DialogFixture.h"
#include "PortalConfig.h"

namespace {

// Mouse points go to the host while label rectangles are in client coordinates. The tests use the
// same figures for both, which holds because the dialog starts with its corner at (0, 0).
class NavLinksTest : public DialogTest {
 protected:
  int LabelTop(int i) const { return ClientRectOf(dlg->m_navLabels[i].pLabel).top; }
  // The release matters as much as the press: a press on a link also starts a window move, and the
  // release ends it.
  void Press(int x, int y) {
    host.MouseDown(x, y);
    host.MouseUp(x, y);
  }
};

TEST_F(NavLinksTest, TheBuiltInTableShowsThreeLabels) {
  const char16_t* names[] = {u"首页", u"充值", u"游戏"};
  for (int i = 0; i < 3; ++i) {
    CStaticEx* label = dlg->m_navLabels[i].pLabel;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetDlgCtrlID(), 2024 + i);
    EXPECT_EQ(label->GetWindowText(), names[i]);
    // Labels are 50 wide and 60 apart: label 2 spans 220 to 270, from 10 to 40 vertically.
    EXPECT_EQ(dlg->m_navLabels[i].rc, (RECT{100 + 60 * i, 10, 150 + 60 * i, 40}));
    EXPECT_EQ(label->m_crText, TEXT_COLOR);
    // Without SS_NOTIFY a static control lets the mouse through, so the dialog itself receives the
    // press and finds the link.
    EXPECT_EQ(label->GetStyle() & SS_NOTIFY, 0u);
  }
  for (int i = 3; i < NAV_LINK_COUNT; ++i) {
    EXPECT_EQ(dlg->m_navLabels[i].pLabel, nullptr);
    EXPECT_EQ(dlg->m_navLabels[i].rc, (RECT{0, 0, 0, 0}));
  }
}

TEST_F(NavLinksTest, APressOpensTheLinkAndASecondOneReloadsIt) {
  Press(125, 25);
  ASSERT_EQ(Tabs().m_entries.size(), 2u);
  EXPECT_EQ(std::u16string(Tabs().m_entries[1].szTitle), u"首页");
  EXPECT_EQ(std::u16string(Tabs().m_entries[1].szAddress), std::u16string(ZIMBREL_PORTAL_BASE) + u"/zimbrel.php");
  Press(125, 25);
  EXPECT_EQ(Tabs().m_entries.size(), 2u);
  EXPECT_EQ(Navigations(Tabs().m_entries[1]).size(), 2u);
}

TEST_F(NavLinksTest, EdgesAndTheLoweredLabelOpenNothing) {
  // One point on each side of the rectangle (100, 10, 150, 40). All four edges are outside the
  // link, unlike PtInRect, which takes in the left and top ones.
  for (POINT p : {POINT{100, 25}, POINT{150, 25}, POINT{125, 10}, POINT{125, 40}}) Press(p.x, p.y);
  EXPECT_EQ(Tabs().m_entries.size(), 1u);
  // Entering and leaving moves the label but not the area that reacts, which stays at 10 to 40.
  host.MouseMove(125, 25);
  host.MouseMove(125, 45);
  EXPECT_EQ(LabelTop(0), 12);
  Press(125, 41);  // only the lowered label covers this point
  EXPECT_EQ(Tabs().m_entries.size(), 1u);
}

TEST_F(NavLinksTest, TopUpGoesToTheDefaultBrowserAndGamesReloadsTheFirstTab) {
  // 185 falls in the second label's span, 160 to 210, and 245 below in the third's, 220 to 270.
  Press(185, 25);
  EXPECT_EQ(Tabs().m_entries.size(), 1u);
  ASSERT_EQ(host.OpenedExternally().size(), 1u);
  EXPECT_EQ(host.OpenedExternally()[0], std::u16string(ZIMBREL_PORTAL_BASE) + u"/pay.php");
  Press(245, 25);
  EXPECT_EQ(Tabs().m_entries.size(), 1u);
  // The load at start-up plus the reload by this press.
  EXPECT_EQ(Navigations(Tabs().m_entries[0]).size(), 2u);
}

TEST_F(NavLinksTest, APressOnALinkAlsoStartsAMove) {
  host.MouseDown(125, 25);
  EXPECT_EQ(Tabs().m_entries.size(), 2u);
  EXPECT_TRUE(host.Dragging());
  // The pointer travels by (10, 20) from the press, and the window's corner must travel by the
  // same amount.
  host.MouseMove(135, 45);
  host.MouseUp(135, 45);
  CRect rc;
  dlg->GetWindowRect(&rc);
  EXPECT_EQ(rc.TopLeft(), CPoint(10, 20));
}

TEST_F(NavLinksTest, HoverLiftsThenLowersTheLabel) {
  struct Step {
    // A label rests at 10 until first hovered, then stands at 8 while the pointer is over it and
    // at 12 after it leaves. The heights 9 and 11 lie just outside and just inside the top edge.
    int x, y, top;
  } steps[] = {{125, 25, 8}, {125, 45, 12}, {125, 25, 8}, {125, 9, 12}, {125, 11, 8}};
  for (const Step& s : steps) {
    host.MouseMove(s.x, s.y);
    EXPECT_EQ(LabelTop(0), s.top) << s.y;
  }
  EXPECT_EQ(LabelTop(1), 10);  // the others never moved
}

}  // namespace
