/*
 * Keeps the items of popup menus in a map keyed by made-up handles, while CMenu holds just the
 * handle. A menu must be created before items are appended or it is shown, since both look the
 * handle up and fail if it is absent. Destroying it removes the items.
 */
#include "Menu.h"

#include <map>
#include <vector>

#include "private/WindowSystem.h"

namespace {
std::map<HMENU, std::vector<zhost::MenuItem>>& Menus() {
  static std::map<HMENU, std::vector<zhost::MenuItem>> menus;
  return menus;
}
std::uintptr_t g_nextMenu = 0x100;
}  // namespace

BOOL CMenu::CreatePopupMenu() {
  if (m_hMenu != nullptr) return FALSE;
  m_hMenu = reinterpret_cast<HMENU>(g_nextMenu);
  g_nextMenu += 4;
  // Indexing creates the empty item list that AppendMenuW and TrackPopupMenu look for.
  Menus()[m_hMenu];
  return TRUE;
}

BOOL CMenu::AppendMenuW(UINT nFlags, UINT_PTR nIDNewItem, LPCWSTR lpszNewItem) {
  auto it = Menus().find(m_hMenu);
  if (it == Menus().end() || (nFlags & MF_POPUP) != 0) return FALSE;
  if ((nFlags & MF_SEPARATOR) != 0) {
    // A separator is an item with id 0 and no text.
    it->second.push_back(zhost::MenuItem{0, u""});
  } else {
    it->second.push_back(zhost::MenuItem{static_cast<unsigned>(nIDNewItem), lpszNewItem != nullptr ? lpszNewItem : u""});
  }
  return TRUE;
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT) {
  auto it = Menus().find(m_hMenu);
  if (it == Menus().end() || pWnd == nullptr || pWnd->m_hWnd == nullptr) return FALSE;
  std::vector<zhost::MenuItem> items = it->second;  // the menu may go while it is shown
  auto& ws = zplat::WindowSystem::Get();
  unsigned chosen = ws.Host().GetShell().PopupMenu(ws.SurfaceOf(pWnd->m_hWnd), items, POINT{x, y});
  // The caller gets the chosen id itself, or 0 for no choice, and no WM_COMMAND is posted.
  if ((nFlags & TPM_RETURNCMD) != 0) return static_cast<BOOL>(chosen);
  if (chosen != 0) ws.Post(pWnd->m_hWnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return TRUE;
}

BOOL CMenu::DestroyMenu() {
  if (m_hMenu == nullptr) return FALSE;
  Menus().erase(m_hMenu);
  m_hMenu = nullptr;
  return TRUE;
}
