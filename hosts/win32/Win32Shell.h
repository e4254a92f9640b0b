// Shell services on Windows: the system's message boxes and popup menus
// (their own modal loops), http(s) addresses handed to the default browser,
// the notification area and the WebBrowser control's Internet cache.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/Host.h"

#include <windows.h>
// windows.h names MessageBoxW MessageBox, which would rename the override.
#undef MessageBox

#include "Win32Tray.h"

namespace zhost {

class Win32Shell final : public Shell {
 public:
  // `windowOf` gives the window of one of the host's surfaces.
  explicit Win32Shell(std::function<HWND(Surface*)> windowOf) : m_windowOf(std::move(windowOf)) {}

  BoxAnswer MessageBox(Surface* owner, const std::u16string& text, const std::u16string& caption,
                       BoxType type) override;
  unsigned PopupMenu(Surface* owner, const std::vector<MenuItem>& items, Point screen) override;
  // Only http and https addresses with a host are handed to the system.
  bool OpenExternal(const std::u16string& address) override;
  std::unique_ptr<TrayIcon> AddTrayIcon(TrayEvents& events, const std::u16string& tip,
                                        const PicturePtr& icon) override;
  std::u16string CacheFolder() override;
  void DropWebMemoryCache() override;

 private:
  HWND WindowOf(Surface* surface) const { return surface != nullptr ? m_windowOf(surface) : nullptr; }

  std::function<HWND(Surface*)> m_windowOf;
  Win32Tray m_tray;
};

}  // namespace zhost
