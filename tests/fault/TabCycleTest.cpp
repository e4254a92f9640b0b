// Ten thousand cycles of opening and closing tabs through the real dialog:
// the id pool stays whole after every step, and every window, GDI object
// and byte a cycle takes is given back when its tabs close.
#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "DialogCensus.h"
#include "DialogFixture.h"
#include "PortalConfig.h"
#include "ProcessMemory.h"
#include "WinApi.h"

namespace {

const std::u16string kPortal = ZIMBREL_PORTAL_BASE;
const std::u16string kGame = kPortal + u"/zimbrel_game.php";

constexpr int kCycles = 10000;
constexpr int kWarmUpCycles = 1000;
constexpr int kCloseAllEvery = 100;  // the first tab goes too, then opens again
constexpr int kFillEvery = 250;      // every id of the pool in use

std::u16string Num(long n) { return zhost::Utf16(std::to_string(n)); }

zhost::PageValue Text(const std::u16string& s) {
  return zhost::PageValue{zhost::PageValue::Kind::String, false, 0, s, 0};
}

class TabCycleTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    cost = fault::MeasureTabCost(host);
    beforeDialog = fault::Now();
    dlg = std::make_unique<CZimbrelDlg>();
    ASSERT_TRUE(dlg->Create(IDD_MAIN));
    host.Pump();
    dlg->MoveWindow(0, 0, 1600, 900);
    host.Pump();
    host.SetPageFunctions({u"SaveCppObject"});
    HandOver();
  }

  void TearDown() override {
    if (dlg && dlg->m_hWnd != nullptr) dlg->DestroyWindow();
    dlg.reset();
    HeadlessTest::TearDown();
  }

  CTabManager& Tabs() const { return *dlg->m_pTabManager; }

  // The first tab's portal page completes and receives the automation object.
  void HandOver() {
    ASSERT_FALSE(Tabs().m_entries.empty());
    pageBrowser = Tabs().m_entries[0].pBrowser->m_hWnd;
    size_t before = host.FunctionCalls().size();
    host.CompleteDocument(pageBrowser, true);
    ASSERT_EQ(host.FunctionCalls().size(), before + 1);
    pageObject = host.FunctionCalls().back().args.at(0).object;
  }

  ::testing::AssertionResult PoolHolds() const {
    std::string fault = fault::PoolFault(*dlg);
    if (fault.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << fault;
  }

  // Opens a new address in a tab, by the link path or by a page's call.
  void Open(const std::u16string& address, bool byPage) {
    if (byPage) {
      host.PageCall(pageBrowser, kGame, pageObject, u"JSCallCpp", {Text(u"活动"), Text(address)});
    } else {
      OpenLink(u"链接", &Tabs(), OPEN_IN_TAB, address.c_str());
      host.Pump();
    }
  }

  // Closes the tab at strip position `index` (never the first): a real press
  // on its close button when that lies inside the window, else CloseTab.
  void Close(size_t index, bool press) {
    const TabEntry& e = Tabs().m_entries.at(index);
    ASSERT_NE(e.pCloseButton, nullptr);
    CRect button, window;
    e.pCloseButton->GetWindowRect(&button);
    dlg->GetWindowRect(&window);
    if (press && button.right <= window.right && button.bottom <= window.bottom) {
      int x = (button.left + button.right) / 2, y = (button.top + button.bottom) / 2;
      host.MouseMove(x, y);
      host.Advance(HOVER_PERIOD_MS);  // the hover timer hands it the focus first
      host.MouseDown(x, y);
      host.MouseUp(x, y);
      ++pressed;
    } else {
      Tabs().CloseTab(e.nID);
      host.Pump();
    }
  }

  bool HasId(int id) const {
    for (const TabEntry& e : Tabs().m_entries)
      if (e.nID == id) return true;
    return false;
  }

  fault::TabCost cost;
  fault::Census beforeDialog;
  std::unique_ptr<CZimbrelDlg> dlg;
  HWND pageBrowser = nullptr;
  unsigned pageObject = 0;
  int pressed = 0;
};

TEST_F(TabCycleTest, TenThousandOpenCloseCyclesGiveBackEverything) {
  std::mt19937 rng(20240611);
  const fault::Census start = fault::Now();
  size_t heapAfterWarmUp = 0, residentAfterWarmUp = 0;
  long serial = 0;

  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    if (cycle == kWarmUpCycles) {
      heapAfterWarmUp = fault::HeapInUse();
      residentAfterWarmUp = fault::ResidentBytes();
    }
    const bool fill = cycle % kFillEvery == 0;
    const size_t opens = fill ? TAB_ID_COUNT + 1 : 1 + rng() % 6;
    for (size_t j = 0; j < opens; ++j) {
      const size_t before = Tabs().m_entries.size();
      const std::u16string address = kPortal + u"/cycle/" + Num(++serial);
      Open(address, (j + static_cast<size_t>(cycle)) % 2 == 0);
      ASSERT_TRUE(PoolHolds()) << "cycle " << cycle << ", open " << j;
      if (before < static_cast<size_t>(TAB_ID_COUNT)) {
        ASSERT_EQ(Tabs().m_entries.size(), before + 1) << "cycle " << cycle << ", open " << j;
        EXPECT_EQ(std::u16string(Tabs().m_entries.back().szAddress), address);
        EXPECT_EQ(Tabs().m_activeId, Tabs().m_entries.back().nID);
      } else {
        ASSERT_EQ(Tabs().m_entries.size(), before) << "a 51st tab opened in cycle " << cycle;
      }
    }
    if (fill) {
      // Full: an open address still comes to the front and reloads.
      ASSERT_TRUE(Tabs().m_freeIds.empty());
      const TabEntry& third = Tabs().m_entries.at(2);
      const int thirdId = third.nID;
      Open(third.szAddress, false);
      EXPECT_EQ(Tabs().m_activeId, thirdId);
      ASSERT_TRUE(PoolHolds()) << "cycle " << cycle << ", reopen while full";
    }
    // Sometimes a real click makes another tab the active one first.
    if (rng() % 2 == 0) {
      size_t index = rng() % Tabs().m_entries.size();
      CRect button, window;
      Tabs().m_entries[index].pTabButton->GetWindowRect(&button);
      dlg->GetWindowRect(&window);
      if (button.right <= window.right) {
        host.Click(button.left + 20, button.top + 14);
        EXPECT_EQ(Tabs().m_activeId, Tabs().m_entries[index].nID) << "cycle " << cycle;
      }
    }
    while (Tabs().m_entries.size() > 1) {
      const size_t index = 1 + rng() % (Tabs().m_entries.size() - 1);
      const size_t before = Tabs().m_entries.size();
      const int id = Tabs().m_entries[index].nID;
      Close(index, rng() % 2 == 0);
      ASSERT_TRUE(PoolHolds()) << "cycle " << cycle << ", closing id " << id;
      ASSERT_EQ(Tabs().m_entries.size(), before - 1) << "cycle " << cycle << ", closing id " << id;
      ASSERT_FALSE(HasId(id));
      ASSERT_NE(Tabs().m_activeId, 0) << "cycle " << cycle;
    }
    if (cycle % kCloseAllEvery == 0) {
      Tabs().CloseTab(Tabs().m_entries[0].nID);
      host.Pump();
      ASSERT_TRUE(PoolHolds()) << "cycle " << cycle << ", no tab left";
      EXPECT_EQ(Tabs().m_activeId, 0);
      EXPECT_TRUE(host.WebViews().empty());
      EXPECT_EQ(Tabs().m_freeIds.size(), static_cast<size_t>(TAB_ID_COUNT));
      OpenLink(u"游戏中心", &Tabs(), OPEN_IN_TAB, kGame.c_str());
      host.Pump();
      ASSERT_EQ(Tabs().m_entries.size(), 1u);
      EXPECT_EQ(Tabs().m_entries[0].pCloseButton, nullptr);
      HandOver();
    }
    // Back to one tab: the windows and GDI objects are exactly those of the start.
    const fault::Census now = fault::Now();
    ASSERT_EQ(now.windows, start.windows) << "cycle " << cycle;
    ASSERT_EQ(now.gdi, start.gdi) << "cycle " << cycle;
    ASSERT_EQ(host.WebViews().size(), 1u) << "cycle " << cycle;
  }
  EXPECT_GT(pressed, kCycles);  // many closes were real presses
  std::cout << serial << " tabs opened, " << pressed << " closed by presses" << std::endl;

  if (fault::MemoryFiguresMeaningful()) {
    // Generous bounds: a leak of even a few bytes per tab shows in the heap.
    const double heapGrowth = static_cast<double>(fault::HeapInUse()) - static_cast<double>(heapAfterWarmUp);
    const double residentGrowth =
        static_cast<double>(fault::ResidentBytes()) - static_cast<double>(residentAfterWarmUp);
    std::cout << "after the warm-up the heap grew by " << heapGrowth << " bytes, resident memory by " << residentGrowth
              << std::endl;
    EXPECT_LT(heapGrowth, 512.0 * 1024) << "heap in use grew over the cycles after the warm-up";
    EXPECT_LT(residentGrowth, 32.0 * 1024 * 1024) << "resident memory grew over the cycles after the warm-up";
  }

  // The dialog goes as the program takes it down: window, then object.
  dlg->DestroyWindow();
  dlg.reset();
  host.Pump();
  const fault::Census after = fault::Now();
  EXPECT_EQ(after.windows, 0u);
  EXPECT_EQ(after.gdi, beforeDialog.gdi);
  EXPECT_TRUE(host.TrayIcons().empty());
  EXPECT_TRUE(host.WebViews().empty());
}

}  // namespace
