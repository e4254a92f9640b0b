/*
 * Keeps the tab strip and the browsers behind it in step. OpenLink hands an address to the system,
 * returns to the tab opened with it, or has CreateTab build a new one; CloseTab removes a tab and
 * closes the gap. Opening and closing both lead to ActivateTab, which finds its windows through
 * m_entries, so that list must be up to date before the call.
 */
#include "TabManager.h"

#include <algorithm>

#include "../app/ZimbrelDlg.h"
#include "../controls/ButtonEx.h"
#include "../controls/ExplorerWebeb.h"
#include "../controls/StaticEx.h"
#include "../res/resource.h"
#include "TabWindows.h"

namespace {

// Stops at the first difference or at the end of a, so "ab" against "abc" ends comparing 0 with c
// and fails.
bool SameText(const WCHAR* a, const WCHAR* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

void RepaintButton(CBitmapButton* pButton) {
  CRect rc;
  pButton->GetWindowRect(&rc);
  pButton->ScreenToClient(&rc);
  pButton->InvalidateRect(&rc, FALSE);
}

}  // namespace

// m_pDlg must be set before a tab is opened, because CreateTab dereferences it.
CTabManager::CTabManager() : m_pDlg(nullptr), m_activeId(0) {
  for (int id = TAB_ID_FIRST; id < TAB_ID_FIRST + TAB_ID_COUNT; ++id) m_freeIds.push_back(id);
}

int CTabManager::AllocateTabId() {
  if (m_freeIds.empty()) return 0;
  int id = m_freeIds.front();
  m_freeIds.pop_front();
  m_usedIds.push_back(id);
  return id;
}

void CTabManager::ActivateTab(int id) {
  if (id == m_activeId) return;
  for (TabEntry& entry : m_entries) {
    if (entry.pTabButton == nullptr) break;
    int buttonId = entry.pTabButton->GetDlgCtrlID();
    if (buttonId == m_activeId) {
      entry.pTabButton->LoadBitmaps(IDB_TAB_INACTIVE, IDB_TAB_INACTIVE, IDB_TAB_INACTIVE);
      if (entry.pCloseButton != nullptr)
        entry.pCloseButton->LoadBitmaps(IDB_TABCLOSE_INACTIVE, IDB_TABCLOSE_INACTIVE, IDB_TABCLOSE_INACTIVE_FOCUS);
      // Parked: a visible window of no size that keeps its page.
      if (entry.pBrowser != nullptr) entry.pBrowser->SetWindowPos(m_pDlg, -1, -1, 0, 0, SWP_NOZORDER);
      RepaintButton(entry.pTabButton);
    } else if (buttonId == id) {
      entry.pTabButton->LoadBitmaps(IDB_TAB_ACTIVE, IDB_TAB_ACTIVE, IDB_TAB_ACTIVE);
      if (entry.pCloseButton != nullptr)
        entry.pCloseButton->LoadBitmaps(IDB_TABCLOSE_ACTIVE, IDB_TABCLOSE_ACTIVE, IDB_TABCLOSE_ACTIVE_FOCUS);
      if (entry.pBrowser != nullptr) PlaceBrowser(entry.pBrowser, m_pDlg);
      RepaintButton(entry.pTabButton);
    }
  }
  // Set last, since the loop recognises the outgoing tab by the old value.
  m_activeId = id;
}

void CTabManager::CloseTab(int id) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const TabEntry& e) { return e.nID == id; });
  if (it == m_entries.end()) return;
  const int p = static_cast<int>(it - m_entries.begin()) + 1;  // positions count from 1
  int buttonId = it->pTabButton->GetDlgCtrlID();
  // The id joins the back of the queue, so ids already waiting are handed out first.
  m_freeIds.push_back(buttonId);
  if (auto used = std::find(m_usedIds.begin(), m_usedIds.end(), buttonId); used != m_usedIds.end())
    m_usedIds.erase(used);
  // The label and close button go with the tab button. The objects are freed
  // by the layer once their windows are gone and their handlers have returned.
  it->pTabButton->DestroyWindow();
  if (it->pBrowser != nullptr) it->pBrowser->DestroyWindow();
  m_entries.erase(it);
  const int n = static_cast<int>(m_entries.size());
  int nextId = 0;
  // The right neighbour takes over, or the left one when the last tab closes. Of A, B, C, closing
  // A gives p = 1, n = 2 and index 0, now B; closing C gives p = 3, n = 2 and index 1, again B.
  if (n > 0) nextId = p < n ? m_entries[p - 1].nID : m_entries[n - 1].nID;
  LayoutTabs(nextId);
}

void CTabManager::LayoutTabs(int nextId) {
  int i = 0;
  for (TabEntry& entry : m_entries) {
    if (entry.pTabButton == nullptr) break;
    // Must match the slots in CreateTab: the third tab starts at 100 + 110 * 2 = 320.
    entry.pTabButton->SetWindowPos(m_pDlg, 100 + 110 * i, 50, 109, 28, SWP_NOZORDER);
    ++i;
  }
  ActivateTab(nextId);
}

TabEntry* CTabManager::GetEntry(int index) {
  if (index < 0 || index >= static_cast<int>(m_entries.size())) return nullptr;
  // Points into the vector, so it must not be kept across opening or closing a tab.
  return &m_entries[static_cast<size_t>(index)];
}

void OpenLink(LPCWSTR title, CTabManager* manager, int mode, LPCWSTR address) {
  if (address == nullptr) return;
  if (mode == OPEN_EXTERNAL) {
    ShellExecuteW(nullptr, u"open", address, nullptr, nullptr, SW_SHOWNORMAL);
    return;
  }
  if (mode != OPEN_IN_TAB || manager == nullptr) return;
  for (TabEntry& entry : manager->m_entries) {
    if (!SameText(entry.szAddress, address)) continue;
    manager->ActivateTab(entry.pTabButton->GetDlgCtrlID());
    entry.pBrowser->Navigate(entry.szAddress);  // the page loads again
    return;
  }
  TabEntry record{};
  wnsprintfW(record.szTitle, 64, u"%s", title);
  wnsprintfW(record.szAddress, 512, u"%s", address);
  // With no id left this fails before a window exists, so the record can simply be dropped.
  if (!CreateTab(record, manager->m_pDlg)) return;
  manager->m_entries.push_back(record);
  manager->ActivateTab(record.pTabButton->GetDlgCtrlID());
}
