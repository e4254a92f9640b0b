// The notification area on Windows. One hidden window of the program gets
// the callback messages of all its icons, and Explorer's TaskbarCreated
// broadcast, after which the icons are added again.
//
// It is a hidden top-level window, not a message-only one: those get no
// broadcasts. It also owns the menus that have no surface to own them.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "Win32Api.h"

#include "host/Host.h"

namespace zhost {

class Win32TrayIcon;

class Win32Tray {
 public:
  Win32Tray() = default;
  ~Win32Tray();
  Win32Tray(const Win32Tray&) = delete;
  Win32Tray& operator=(const Win32Tray&) = delete;

  // Null when no tray takes the icon.
  std::unique_ptr<TrayIcon> Add(TrayEvents& events, const std::u16string& tip, const PicturePtr& icon);
  // The hidden window, made at the first call; null if it cannot be made.
  HWND Window();

 private:
  friend class Win32TrayIcon;
  static constexpr UINT kCallbackMessage = WM_APP + 1;
  void Remove(UINT id) { m_icons.erase(id); }

  static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  void OnCallback(UINT id, UINT mouseMessage);
  void OnTaskbarCreated();

  HWND m_hWnd = nullptr;
  UINT m_taskbarCreated = 0;
  UINT m_nextId = 1;
  std::map<UINT, Win32TrayIcon*> m_icons;
};

}  // namespace zhost
