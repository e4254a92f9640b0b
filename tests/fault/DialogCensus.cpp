/*
 * Checks that a dialog's tab ids, entries, windows and strip positions agree, and counts live
 * windows and GDI objects. MeasureTabCost derives the price of a tab from differences between
 * Now() counts on a scratch dialog, and TabShare applies those prices to the tabs a dialog has
 * open.
 */
#include "DialogCensus.h"

#include <set>
#include <sstream>

#include "WinApi.h"
#include "controls/ButtonEx.h"
#include "controls/ExplorerWebeb.h"
#include "private/WindowSystem.h"
#include "tabs/TabManager.h"

namespace fault {

std::string PoolFault(CZimbrelDlg& dlg) {
  std::ostringstream out;
  if (dlg.m_pTabManager == nullptr) return "no tab manager";
  const CTabManager& t = *dlg.m_pTabManager;
  // A set drops repeats, so a set smaller than its list means an id was listed twice.
  std::set<int> free(t.m_freeIds.begin(), t.m_freeIds.end()), used(t.m_usedIds.begin(), t.m_usedIds.end());
  if (free.size() != t.m_freeIds.size()) return "an id is twice in the free list";
  if (used.size() != t.m_usedIds.size()) return "an id is twice in the used list";
  for (int id = TAB_ID_FIRST; id < TAB_ID_FIRST + TAB_ID_COUNT; ++id) {
    // A sum of 0 is a lost id, and 2 is an id both free and in use.
    if (free.count(id) + used.count(id) != 1) {
      out << "id " << id << " is in " << free.count(id) + used.count(id) << " lists";
      return out.str();
    }
  }
  // The loop has found each id of the range exactly once, so any surplus lies outside it.
  if (free.size() + used.size() != static_cast<size_t>(TAB_ID_COUNT)) return "ids outside 11024..11073 in the pool";
  std::multiset<int> ids;
  for (const TabEntry& e : t.m_entries) ids.insert(e.nID);
  // The sizes catch what the sets hide: entries 11024, 11024 against used 11024 are equal as sets,
  // but count 2 and 1.
  if (std::set<int>(ids.begin(), ids.end()) != used || ids.size() != used.size())
    return "used ids differ from the entries' ids";
  // An active id of 0 stands for no active tab.
  if (t.m_activeId != 0 && ids.count(t.m_activeId) != 1) {
    out << "active id " << t.m_activeId << " belongs to no entry";
    return out.str();
  }
  CRect dlgRect;
  dlg.GetWindowRect(&dlgRect);
  for (size_t i = 0; i < t.m_entries.size(); ++i) {
    const TabEntry& e = t.m_entries[i];
    if (e.pTabButton == nullptr || !IsWindow(e.pTabButton->m_hWnd) || e.pBrowser == nullptr ||
        !IsWindow(e.pBrowser->m_hWnd)) {
      out << "entry " << i << " (id " << e.nID << ") lost a window";
      return out.str();
    }
    if (e.pTabButton->GetDlgCtrlID() != e.nID || e.pBrowser->GetDlgCtrlID() != e.nID + BROWSER_ID_OFFSET ||
        (e.pCloseButton != nullptr && e.pCloseButton->GetDlgCtrlID() != e.nID + CLOSE_ID_OFFSET)) {
      out << "entry " << i << " (id " << e.nID << ") has windows of another id";
      return out.str();
    }
    CRect rc;
    e.pTabButton->GetWindowRect(&rc);
    rc.OffsetRect(-dlgRect.left, -dlgRect.top);
    // Relative to the dialog's window corner, tab 2 spans 320 to 429, one pixel short of tab 3 at
    // 430.
    const int left = 100 + 110 * static_cast<int>(i);
    if (rc != CRect(left, 50, left + 109, 78)) {
      out << "tab " << i << " (id " << e.nID << ") at (" << rc.left << ", " << rc.top << ", " << rc.right << ", "
          << rc.bottom << "), expected left " << left;
      return out.str();
    }
  }
  return "";
}

Census Now() { return Census{zplat::WindowSystem::Get().WindowCount(), zplat::GdiObjectCount()}; }

Census TabShare(const CZimbrelDlg& dlg, const TabCost& cost) {
  Census c;
  if (dlg.m_pTabManager == nullptr) return c;
  for (const TabEntry& e : dlg.m_pTabManager->m_entries) {
    c.windows += cost.windows + (e.pCloseButton != nullptr ? cost.closeWindows : 0);
    c.gdi += cost.gdi + (e.pCloseButton != nullptr ? cost.closeGdi : 0);
  }
  return c;
}

TabCost MeasureTabCost(zhost::HeadlessDriver& host) {
  CZimbrelDlg dlg;
  dlg.Create(IDD_MAIN);
  host.Pump();
  CTabManager& tabs = *dlg.m_pTabManager;
  const Census oneTab = Now();  // opened into an empty strip: no close button
  OpenLink(u"t", &tabs, OPEN_IN_TAB, u"http://portal.test/cost");
  host.Pump();
  const Census twoTabs = Now();
  while (!tabs.m_entries.empty()) tabs.CloseTab(tabs.m_entries.back().nID);
  host.Pump();
  // Taken while the dialog is still open, so its own objects cancel out in the differences. Counts
  // of 10 with no tab, 13 with one and 17 with two give 3 per tab and 1 for the close button.
  const Census none = Now();
  dlg.DestroyWindow();
  host.Pump();
  TabCost cost;
  cost.windows = oneTab.windows - none.windows;
  cost.gdi = oneTab.gdi - none.gdi;
  cost.closeWindows = twoTabs.windows - oneTab.windows - cost.windows;
  cost.closeGdi = twoTabs.gdi - oneTab.gdi - cost.gdi;
  return cost;
}

}  // namespace fault
