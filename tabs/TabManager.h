// The open tabs of the main dialog, their pool of ids, and OpenLink.
#pragma once

#include <list>
#include <vector>

#include "Afx.h"

class CZimbrelDlg;
class CStaticEx;
class CButtonEx;
class CExplorerWebeb;

constexpr int TAB_ID_FIRST = 11024;
constexpr int TAB_ID_COUNT = 50;
constexpr int CLOSE_ID_OFFSET = 10000;
constexpr int BROWSER_ID_OFFSET = 20000;

// Open modes; any other value opens nothing.
constexpr int OPEN_EXTERNAL = 0;
constexpr int OPEN_IN_TAB = 1;

// One open tab. An empty record is all zero.
struct TabEntry {
  std::int32_t nID;               // 11024 to 11073: the tab button's control id
  CBitmapButton* pTabButton;      // child of the main dialog
  CStaticEx* pLabel;              // child of the tab button
  CButtonEx* pCloseButton;        // child of the tab button; none on the first tab
  CExplorerWebeb* pBrowser;       // child of the main dialog
  RECT rcClose;                   // close button in dialog client coordinates, taken at creation
  WCHAR szTitle[64];              // never changed afterwards
  WCHAR szAddress[512];           // the address the tab was opened with
};

class CTabManager {
 public:
  CTabManager();
  ~CTabManager() = default;

  CZimbrelDlg* m_pDlg;
  std::vector<TabEntry> m_entries;  // strip order, left to right
  std::int32_t m_activeId;          // 0 when no tab is active
  std::list<std::int32_t> m_freeIds;
  std::list<std::int32_t> m_usedIds;

  // A free tab id (first in, first out), or 0 when all 50 are in use.
  int AllocateTabId();
  void ActivateTab(int id);
  void CloseTab(int id);
  void LayoutTabs(int nextId);
  // The entry at a strip position, or null.
  TabEntry* GetEntry(int index);
};

// The one way to open an address: externally, or in a tab (reusing the tab
// opened with exactly that address).
void OpenLink(LPCWSTR title, CTabManager* manager, int mode, LPCWSTR address);
