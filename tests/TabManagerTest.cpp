// The tab manager through the real dialog: ids, activation, parking,
// closing, limits and the windows of a tab.
#include <algorithm>
#include <set>

#include "DialogFixture.h"
#include "PortalConfig.h"
#include "controls/ButtonEx.h"
#include "controls/ExplorerWebeb.h"
#include "controls/StaticEx.h"
#include "private/WindowSystem.h"

namespace {

const std::u16string kGame = std::u16string(ZIMBREL_PORTAL_BASE) + u"/zimbrel_game.php";

// A different number gives a different address and so a tab of its own; repeating a number is how
// the tests reach a tab that is already open.
std::u16string Address(int n) { return u"http://portal.test/page" + zhost::Utf16(std::to_string(n)); }

// Adds helpers that read the manager's lists directly. ExpectInvariants is called after opens and
// closes have finished, when both id lists and the entries must agree again.
class TabManagerTest : public DialogTest {
 protected:
  // The pool's invariants, which hold between operations.
  void ExpectInvariants() const {
    const CTabManager& t = Tabs();
    std::set<int> free(t.m_freeIds.begin(), t.m_freeIds.end()), used(t.m_usedIds.begin(), t.m_usedIds.end());
    // A set drops duplicates, so equal sizes prove that no id stands twice in the same list.
    EXPECT_EQ(free.size(), t.m_freeIds.size());
    EXPECT_EQ(used.size(), t.m_usedIds.size());
    EXPECT_EQ(free.size() + used.size(), 50u);
    // A set's count is 0 or 1, so unequal counts mean that the id is in exactly one of the two
    // lists. Together with the total of 50 this also rules out ids from outside the range.
    for (int id = TAB_ID_FIRST; id < TAB_ID_FIRST + TAB_ID_COUNT; ++id) EXPECT_NE(free.count(id), used.count(id)) << id;
    std::set<int> ids;
    for (const TabEntry& e : t.m_entries) ids.insert(e.nID);
    EXPECT_EQ(ids, used);
    // Zero stands for no active tab and is exempt; any other value must belong to an open entry.
    if (t.m_activeId != 0) {
      EXPECT_EQ(ids.count(t.m_activeId), 1u);
    }
  }
  // Left edges in entry order, so one comparison checks both the order of the tabs and the absence
  // of gaps.
  std::vector<int> StripLefts() const {
    std::vector<int> lefts;
    for (const TabEntry& e : Tabs().m_entries) lefts.push_back(ClientRectOf(e.pTabButton).left);
    return lefts;
  }
  // The rectangle the host holds for the web view itself. ClientRectOf gives that of the browser's
  // window, and a test that checks both catches a window that moved without its view.
  RECT ViewRect(const TabEntry& e) const { return host.WebViewOf(e.pBrowser->m_hWnd)->rect; }
};

TEST_F(TabManagerTest, FirstTabHasNoCloseButtonAndSecondParksTheFirst) {
  ASSERT_EQ(Tabs().m_entries.size(), 1u);
  const TabEntry& first = Tabs().m_entries[0];
  EXPECT_EQ(first.nID, 11024);
  EXPECT_EQ(Tabs().m_activeId, 11024);
  // A tab button is 109 wide and 28 high, and the next one starts one pixel after its right edge,
  // at 210, which makes a step of 110.
  EXPECT_EQ(ClientRectOf(first.pTabButton), CRect(100, 50, 209, 78));
  EXPECT_EQ(first.pCloseButton, nullptr);
  EXPECT_EQ(first.rcClose, (RECT{0, 0, 0, 0}));
  EXPECT_EQ(first.pLabel->GetWindowText(), u"游戏中心");
  EXPECT_EQ(std::u16string(first.szAddress), kGame);

  OpenInTab(u"活动", Address(1).c_str());
  ASSERT_EQ(Tabs().m_entries.size(), 2u);
  const TabEntry& second = Tabs().m_entries[1];
  EXPECT_EQ(second.nID, 11025);
  EXPECT_EQ(Tabs().m_activeId, 11025);
  EXPECT_EQ(ClientRectOf(second.pTabButton), CRect(210, 50, 319, 78));
  ASSERT_NE(second.pCloseButton, nullptr);
  // The ids of a tab's windows run in parallel: the close button has the tab id plus 10000 and the
  // browser the tab id plus 20000, so tab 11025 gives 21025 and 31025.
  EXPECT_EQ(second.pCloseButton->GetDlgCtrlID(), 21025);
  // The close button is 13 pixels square and sits 90 right of and 8 below its tab's corner: 210 +
  // 90 = 300 and 50 + 8 = 58.
  EXPECT_EQ(second.rcClose, (RECT{300, 58, 313, 71}));
  // The first tab's browser is parked: visible, of no size, page kept.
  EXPECT_EQ(ClientRectOf(Tabs().m_entries[0].pBrowser), CRect(-1, -1, -1, -1));
  EXPECT_TRUE(Tabs().m_entries[0].pBrowser->IsWindowVisible());
  // Still a single navigation: parking must not reload the page.
  EXPECT_EQ(Navigations(Tabs().m_entries[0]).size(), 1u);
  ExpectInvariants();
}

TEST_F(TabManagerTest, BrowserRectanglesFollowTheDialogSize) {
  // The size is set before the tab opens, so that both the creation rectangle and the later layout
  // derive from 800 x 600.
  Resize(800, 600);
  OpenInTab(u"t", Address(1).c_str());
  const TabEntry& e = Tabs().m_entries.back();
  // Created at (-1, 77)-(800, 570), then placed in the page area.
  const auto& placements = host.WebViewOf(e.pBrowser->m_hWnd)->placements;
  // At least two placements are needed to tell creation from layout; the first is the creation
  // rectangle.
  ASSERT_GE(placements.size(), 2u);
  EXPECT_EQ(placements.front(), (RECT{-1, 77, 800, 570}));
  // The page area ends one pixel short of the dialog's width and 32 short of its height: 800 - 1 =
  // 799 and 600 - 32 = 568.
  EXPECT_EQ(ClientRectOf(e.pBrowser), CRect(-1, 78, 799, 568));
  EXPECT_EQ(ViewRect(e), (RECT{-1, 78, 799, 568}));
}

TEST_F(TabManagerTest, OpenLinkReusesTheTabOpenedWithExactlyThatAddress) {
  OpenInTab(u"A", Address(1).c_str());
  OpenInTab(u"B", Address(2).c_str());
  // Same address: activates and reloads that tab, also its title stays.
  OpenInTab(u"other title", Address(1).c_str());
  ASSERT_EQ(Tabs().m_entries.size(), 3u);
  EXPECT_EQ(Tabs().m_activeId, 11025);
  // One navigation from opening the tab and one from asking for its address again.
  EXPECT_EQ(Navigations(Tabs().m_entries[1]).size(), 2u);
  EXPECT_EQ(std::u16string(Tabs().m_entries[1].szTitle), u"A");
  // Reloading the active tab reloads it again.
  OpenInTab(u"A", Address(1).c_str());
  EXPECT_EQ(Navigations(Tabs().m_entries[1]).size(), 3u);
  // Letter case counts.
  std::u16string upper = Address(1);
  upper[0] = u'H';
  OpenInTab(u"A", upper.c_str());
  EXPECT_EQ(Tabs().m_entries.size(), 4u);
  ExpectInvariants();
}

// A tab is found by the address it was opened with, wherever its page went since.
TEST_F(TabManagerTest, ATabIsFoundByItsOpeningAddressAfterItsPageMovedOn) {
  OpenInTab(u"A", Address(1).c_str());
  const TabEntry& opened = Tabs().m_entries[1];
  host.CompleteDocument(opened.pBrowser->m_hWnd, true, Address(7));
  // Opening B makes another tab active, so finding A again has to change the active id and cannot
  // pass by accident.
  OpenInTab(u"B", Address(2).c_str());
  OpenInTab(u"A again", Address(1).c_str());
  ASSERT_EQ(Tabs().m_entries.size(), 3u);
  EXPECT_EQ(Tabs().m_activeId, Tabs().m_entries[1].nID);
  // Where the page went is no tab's opening address: a new tab.
  OpenInTab(u"moved", Address(7).c_str());
  EXPECT_EQ(Tabs().m_entries.size(), 4u);
  ExpectInvariants();
}

// The fourth tab: one step of 110 pixels further on, with the ids after the third's.
TEST_F(TabManagerTest, TheFourthTabsPlaceAndIds) {
  for (int i = 1; i <= 3; ++i) OpenInTab(u"t", Address(i).c_str());
  ASSERT_EQ(Tabs().m_entries.size(), 4u);
  const TabEntry& fourth = Tabs().m_entries[3];
  // Ids are taken from the front of the pool, so in a fresh dialog the tabs get 11024, 11025,
  // 11026 and then 11027.
  EXPECT_EQ(fourth.nID, 11027);
  EXPECT_EQ(fourth.pTabButton->GetDlgCtrlID(), 11027);
  EXPECT_EQ(ClientRectOf(fourth.pTabButton), CRect(430, 50, 539, 78));
  ASSERT_NE(fourth.pCloseButton, nullptr);
  EXPECT_EQ(fourth.pCloseButton->GetDlgCtrlID(), 21027);
  EXPECT_EQ(fourth.rcClose, (RECT{520, 58, 533, 71}));
  EXPECT_EQ(fourth.pBrowser->GetDlgCtrlID(), 31027);
  EXPECT_EQ(Tabs().m_activeId, 11027);
  ExpectInvariants();
}

TEST_F(TabManagerTest, TitleAndAddressAreCutToTheirCapacities) {
  std::u16string title(70, u'题');
  std::u16string address = u"http://portal.test/" + std::u16string(600, u'a');
  OpenInTab(title.c_str(), address.c_str());
  const TabEntry& e = Tabs().m_entries.back();
  // The title keeps 63 of its 70 characters, followed by the terminating zero that this conversion
  // reads up to.
  EXPECT_EQ(std::u16string(e.szTitle), title.substr(0, 63));
  EXPECT_EQ(e.pLabel->GetWindowText(), title.substr(0, 63));
  EXPECT_EQ(std::u16string(e.szAddress), address.substr(0, 511));
  // The browser is sent the cut address, not the one passed in: 19 + 600 = 619 characters become
  // 511.
  EXPECT_EQ(Navigations(e).back(), address.substr(0, 511));
  // The full address matches no stored one, so it opens yet another tab.
  OpenInTab(title.c_str(), address.c_str());
  EXPECT_EQ(Tabs().m_entries.size(), 3u);
}

TEST_F(TabManagerTest, ModesOtherThanInTabLeaveTheTabsAlone) {
  struct Case {
    int mode;
    size_t external;
  } cases[] = {{OPEN_EXTERNAL, 1}, {2, 0}, {-1, 0}};
  for (const Case& c : cases) {
    // The host's list of external openings grows over the loop, so each case compares the increase
    // and not the total.
    size_t before = host.OpenedExternally().size();
    // A copy of the whole list, so that the later comparison also notices an id taken and put back
    // in another place.
    auto freeIds = Tabs().m_freeIds;
    OpenLink(u"x", dlg->m_pTabManager, c.mode, Address(9).c_str());
    host.Pump();
    EXPECT_EQ(host.OpenedExternally().size() - before, c.external) << c.mode;
    EXPECT_EQ(Tabs().m_entries.size(), 1u) << c.mode;
    EXPECT_EQ(Tabs().m_freeIds, freeIds) << c.mode;
    EXPECT_EQ(Tabs().m_activeId, 11024) << c.mode;
  }
  // Address 9 was used for each mode, so this checks what the external opening received. A null
  // address, tried next, must add no tab even in the in-tab mode.
  EXPECT_EQ(host.OpenedExternally().back(), Address(9));
  OpenLink(u"x", dlg->m_pTabManager, OPEN_IN_TAB, nullptr);
  EXPECT_EQ(Tabs().m_entries.size(), 1u);
}

TEST_F(TabManagerTest, FiftyTabsAreTheLimitButOpenAddressesStillReload) {
  // Forty-nine openings and the start-up tab make fifty, which uses up the pool.
  for (int i = 1; i < 50; ++i) OpenInTab(u"t", Address(i).c_str());
  ASSERT_EQ(Tabs().m_entries.size(), 50u);
  EXPECT_TRUE(Tabs().m_freeIds.empty());
  size_t windows = zplat::WindowSystem::Get().WindowCount();
  OpenInTab(u"t", Address(100).c_str());
  EXPECT_EQ(Tabs().m_entries.size(), 50u);
  // A refused opening must leave no windows behind, so the count of all windows is compared and
  // not just the entries.
  EXPECT_EQ(zplat::WindowSystem::Get().WindowCount(), windows);
  EXPECT_EQ(Tabs().m_activeId, 11073);
  OpenInTab(u"t", Address(7).c_str());
  // The start-up tab has index 0 and address n was opened as the nth after it, so address 7 is
  // entry 7 with id 11031.
  EXPECT_EQ(Tabs().m_activeId, 11024 + 7);
  EXPECT_EQ(Navigations(Tabs().m_entries[7]).size(), 2u);
  ExpectInvariants();
}

// The tab right of the closed one becomes active even if the closed tab was in the background:
// with A active, closing B activates C. Only when nothing stands to the right, as after closing C,
// does the new last tab, B, take over.
TEST_F(TabManagerTest, ClosingPicksTheRightNeighbourOrElseTheNewRightmost) {
  struct Case {
    int active;  // strip position active before the close (0 = A)
    int closed;
    int expectActive;  // position (before the close) of the tab active afterwards
  } cases[] = {{3, 2, 3}, {1, 2, 3}, {3, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closed);
    // Each case needs a fresh dialog, since the previous one has used up ids and removed a tab.
    // The framework's own TearDown then ends the last dialog.
    TearDown();
    SetUp();
    OpenInTab(u"A", Address(1).c_str());
    OpenInTab(u"B", Address(2).c_str());
    OpenInTab(u"C", Address(3).c_str());
    // Ids are noted before the close because positions shift afterwards. Index 0 is the start-up
    // tab, so A, B and C are at 1, 2 and 3.
    std::vector<int> ids;
    for (const TabEntry& e : Tabs().m_entries) ids.push_back(e.nID);
    Tabs().ActivateTab(ids[static_cast<size_t>(c.active)]);
    Tabs().CloseTab(ids[static_cast<size_t>(c.closed)]);
    host.Pump();
    EXPECT_EQ(Tabs().m_activeId, ids[static_cast<size_t>(c.expectActive)]);
    // Three tabs remain in every case, and those right of the closed one move up by 110 to fill
    // its place.
    EXPECT_EQ(StripLefts(), (std::vector<int>{100, 210, 320}));
    ExpectInvariants();
  }
}

TEST_F(TabManagerTest, ClosedIdsGoToTheBackOfThePool) {
  OpenInTab(u"B", Address(1).c_str());
  OpenInTab(u"C", Address(2).c_str());
  // After B and C the pool starts at 11027. The freed 11025 goes behind 11073, so D gets 11027 and
  // a closed id is not reused until those ahead of it are taken.
  Tabs().CloseTab(11025);
  OpenInTab(u"D", Address(3).c_str());
  EXPECT_EQ(Tabs().m_entries.back().nID, 11027);
  EXPECT_EQ(Tabs().m_freeIds.back(), 11025);
  // The new tab goes straight right of the last one.
  EXPECT_EQ(StripLefts(), (std::vector<int>{100, 210, 320}));
  // A close of an id nobody has changes nothing.
  auto freeIds = Tabs().m_freeIds;
  // The id lies in the pool's range but is free. Returning it without looking for its entry would
  // list it twice and break the invariants.
  Tabs().CloseTab(11060);
  EXPECT_EQ(Tabs().m_freeIds, freeIds);
  ExpectInvariants();
}

TEST_F(TabManagerTest, ActivatingTheActiveTabDoesNothingAndZeroLeavesNoneActive) {
  OpenInTab(u"B", Address(1).c_str());
  const TabEntry& b = Tabs().m_entries[1];
  size_t placements = host.WebViewOf(b.pBrowser->m_hWnd)->placements.size();
  // Rendering clears the pending damage, so an empty damage rectangle after the call proves that
  // nothing was asked to repaint.
  host.Render(Top());
  Tabs().ActivateTab(11025);
  EXPECT_EQ(host.WebViewOf(b.pBrowser->m_hWnd)->placements.size(), placements);
  EXPECT_EQ(host.SurfaceOf(Top())->damage, (RECT{0, 0, 0, 0}));

  Tabs().ActivateTab(0);
  EXPECT_EQ(Tabs().m_activeId, 0);
  // With none active every browser is parked, the one that was showing as well as the one already
  // hidden.
  EXPECT_EQ(ViewRect(Tabs().m_entries[1]), (RECT{-1, -1, -1, -1}));
  EXPECT_EQ(ViewRect(Tabs().m_entries[0]), (RECT{-1, -1, -1, -1}));
  // GetEntry takes a position, not an id. With two entries 0 and 1 are valid, and the values just
  // outside on either side give null.
  EXPECT_EQ(Tabs().GetEntry(-1), nullptr);
  EXPECT_EQ(Tabs().GetEntry(2), nullptr);
  EXPECT_EQ(Tabs().GetEntry(1), &Tabs().m_entries[1]);
}

TEST_F(TabManagerTest, PressOnACloseButtonClosesItsTabBeforeTheRelease) {
  OpenInTab(u"B", Address(1).c_str());
  // Copied by value, because the press removes the entry and the release below still needs the
  // same point.
  RECT rc = Tabs().m_entries[1].rcClose;
  CRect win;
  dlg->GetWindowRect(&win);
  // The rectangle is in the dialog's client coordinates and the mouse in screen ones, so the
  // window's corner is added; 5 more pixels land inside the 13-pixel button.
  host.MouseDown(win.left + rc.left + 5, win.top + rc.top + 5);
  EXPECT_EQ(Tabs().m_entries.size(), 1u);
  EXPECT_EQ(Tabs().m_activeId, 11024);
  // The button is gone by now, so the release falls on whatever lies beneath and must not close or
  // open anything.
  host.MouseUp(win.left + rc.left + 5, win.top + rc.top + 5);
  EXPECT_EQ(Tabs().m_entries.size(), 1u);
  ExpectInvariants();
}

TEST_F(TabManagerTest, CloseButtonWithoutItsDialogClosesNothing) {
  OpenInTab(u"B", Address(1).c_str());
  CButtonEx* close = Tabs().m_entries[1].pCloseButton;
  // The button keeps its place and still takes the mouse, but has no dialog through which to close
  // its tab.
  close->m_pDlg = nullptr;
  RECT rc = Tabs().m_entries[1].rcClose;
  CRect win;
  dlg->GetWindowRect(&win);
  // Away from the screen's corner, so that client and screen points differ.
  win.OffsetRect(200, 150);
  dlg->MoveWindow(win.left, win.top, win.Width(), win.Height());
  host.Pump();
  host.MouseDown(win.left + rc.left + 5, win.top + rc.top + 5);
  // The press reached the button: it holds the mouse, as a pressed button does.
  EXPECT_EQ(GetCapture(), close->m_hWnd);
  EXPECT_EQ(Tabs().m_entries.size(), 2u);
  host.MouseUp(win.left + rc.left + 5, win.top + rc.top + 5);
  // The release must give the capture back even though the close came to nothing, or later mouse
  // input would go on reaching this button.
  EXPECT_EQ(GetCapture(), nullptr);
  ASSERT_EQ(Tabs().m_entries.size(), 2u);
  EXPECT_EQ(Tabs().m_entries[1].pCloseButton, close);
  EXPECT_EQ(Tabs().m_activeId, 11025);
  ExpectInvariants();
}

TEST_F(TabManagerTest, ClickOnATabButtonActivatesItsTab) {
  OpenInTab(u"B", Address(1).c_str());
  CRect win;
  dlg->GetWindowRect(&win);
  // The point (120, 55) lies in the first tab's button, which spans 100 to 209 across and 50 to 78
  // down.
  host.Click(win.left + 120, win.top + 55);
  EXPECT_EQ(Tabs().m_activeId, 11024);
  EXPECT_EQ(ViewRect(Tabs().m_entries[1]), (RECT{-1, -1, -1, -1}));
  CRect page = ClientRectOf(Tabs().m_entries[0].pBrowser);
  EXPECT_EQ(page, CRect(-1, 78, win.Width() - 1, win.Height() - 32));
}

}  // namespace

// The tab's windows name their classes, through their bases to CWnd; the
// browser's class alone can be made by its name.
TEST_F(TabManagerTest, TheTabsWindowsNameTheirRunTimeClasses) {
  OpenInTab(u"活动", Address(1).c_str());
  const TabEntry& second = Tabs().m_entries[1];
  struct {
    const CObject* object;
    const char* name;
    // The immediate base class, compared by address; IsKindOf below then follows the chain the
    // rest of the way to CWnd.
    const CRuntimeClass* base;
  } cases[] = {{second.pLabel, "CStaticEx", RUNTIME_CLASS(CStatic)},
               {second.pCloseButton, "CButtonEx", RUNTIME_CLASS(CBitmapButton)},
               {second.pBrowser, "CExplorerWebeb", RUNTIME_CLASS(CWnd)}};
  for (const auto& c : cases) {
    ASSERT_NE(c.object, nullptr) << c.name;
    const CRuntimeClass* cls = c.object->GetRuntimeClass();
    EXPECT_STREQ(cls->m_lpszClassName, c.name);
    EXPECT_EQ(cls->m_pBaseClass, c.base) << c.name;
    EXPECT_TRUE(c.object->IsKindOf(RUNTIME_CLASS(CWnd))) << c.name;
    // The lookup by name must return the very same class record, not one that merely has an equal
    // name.
    EXPECT_EQ(CRuntimeClass::FromName(c.name), cls);
  }
  // Both classes are known by name but have no factory, so MFC's CreateObject returns null instead
  // of an object.
  EXPECT_EQ(CRuntimeClass::FromName("CStaticEx")->CreateObject(), nullptr);
  EXPECT_EQ(CRuntimeClass::FromName("CButtonEx")->CreateObject(), nullptr);
  // CreateObject hands over a heap object that the caller owns. It has no window yet, and the
  // pointer deletes it through CObject's virtual destructor.
  std::unique_ptr<CObject> made(CRuntimeClass::FromName("CExplorerWebeb")->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CExplorerWebeb)));
  EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
  EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);
}
