#include "Win32TrayIcon.h"

#include <algorithm>
#include <iterator>

#include "Win32Painter.h"
#include "Win32Tray.h"

namespace zhost {

Win32TrayIcon::Win32TrayIcon(Win32Tray& tray, TrayEvents& events, HWND window, UINT id, UINT callbackMessage)
    : m_pTray(&tray), m_events(events) {
  m_data.cbSize = sizeof(m_data);
  m_data.hWnd = window;
  m_data.uID = id;
  m_data.uFlags = NIF_MESSAGE | NIF_TIP;
  m_data.uCallbackMessage = callbackMessage;
}

Win32TrayIcon::~Win32TrayIcon() {
  if (m_pTray != nullptr) m_pTray->Remove(m_data.uID);
  Detach();
  if (m_hIcon != nullptr) DestroyIcon(m_hIcon);
}

void Win32TrayIcon::Detach() {
  if (m_bAdded) Shell_NotifyIconW(NIM_DELETE, &m_data);
  m_bAdded = false;
  m_pTray = nullptr;
}

bool Win32TrayIcon::Add() {
  if (m_pTray == nullptr) return false;
  // A TaskbarCreated that no restart caused finds the icon still there.
  m_bAdded = Shell_NotifyIconW(NIM_ADD, &m_data) != FALSE || Shell_NotifyIconW(NIM_MODIFY, &m_data) != FALSE;
  return m_bAdded;
}

bool Win32TrayIcon::Update(const std::u16string& tip, const PicturePtr& icon) {
  if (!tip.empty()) SetTip(tip);
  HICON replaced = icon && icon != m_picture ? SetPicture(icon) : nullptr;
  // Not in the notification area (never yet, or Explorer restarted and its
  // broadcast is still on the way): put it there.
  bool shown = (m_bAdded && Shell_NotifyIconW(NIM_MODIFY, &m_data)) || Add();
  // The old picture goes only once the tray holds the new one.
  if (replaced != nullptr) DestroyIcon(replaced);
  return shown;
}

void Win32TrayIcon::SetTip(const std::u16string& tip) {
  // The tip holds 127 units; a surrogate pair is not cut in two.
  size_t length = std::min(tip.size(), std::size(m_data.szTip) - 1);
  if (length < tip.size() && length > 0 && tip[length - 1] >= 0xD800 && tip[length - 1] <= 0xDBFF) --length;
  tip.copy(reinterpret_cast<char16_t*>(m_data.szTip), length);
  m_data.szTip[length] = 0;
}

HICON Win32TrayIcon::SetPicture(const PicturePtr& picture) {
  // At the notification area's own size, for the system's DPI.
  HICON made = Win32Painter::IconOf(*picture, GetSystemMetrics(SM_CXSMICON));
  if (made == nullptr) return nullptr;  // the icon keeps the picture it had
  HICON old = m_hIcon;
  m_hIcon = made;
  m_picture = picture;
  m_data.hIcon = made;
  m_data.uFlags |= NIF_ICON;
  return old;
}

}  // namespace zhost
