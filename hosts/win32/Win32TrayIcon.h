// One icon in the notification area (Shell_NotifyIconW), with the classic
// callback: the mouse message comes as the callback's lParam.
#pragma once

#include <string>

#include "Win32Api.h"

#include "host/Host.h"
#include <shellapi.h>

namespace zhost {

class Win32Tray;

class Win32TrayIcon final : public TrayIcon {
 public:
  Win32TrayIcon(Win32Tray& tray, TrayEvents& events, HWND window, UINT id, UINT callbackMessage);
  ~Win32TrayIcon() override;
  Win32TrayIcon(const Win32TrayIcon&) = delete;
  Win32TrayIcon& operator=(const Win32TrayIcon&) = delete;

  bool Update(const std::u16string& tip, const PicturePtr& icon) override;
  // Puts the icon into the notification area, also again after Explorer
  // restarted. False when no tray takes it.
  bool Add();
  TrayEvents& Events() const { return m_events; }
  // The tray goes first: the icon leaves the notification area now.
  void Detach();

 private:
  void SetTip(const std::u16string& tip);
  // The icon it replaced, for the caller to destroy; null when none was or
  // the picture could not be made.
  HICON SetPicture(const PicturePtr& picture);

  Win32Tray* m_pTray;
  TrayEvents& m_events;
  NOTIFYICONDATAW m_data{};
  PicturePtr m_picture;
  HICON m_hIcon = nullptr;
  bool m_bAdded = false;
};

}  // namespace zhost
