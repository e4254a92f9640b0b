// Shell services on Windows: the system's message boxes and popup menus
// (their own modal loops), http(s) addresses handed to the default browser,
// the notification area and the WebBrowser control's Internet cache.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Win32Api.h"

#include "host/Host.h"

#include "Win32Tray.h"

namespace zhost {

class Win32Host;

class Win32Shell final : public Shell {
 public:
  explicit Win32Shell(Win32Host& host) : m_host(host) {}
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
  Win32Host& m_host;
  Win32Tray m_tray;
};

}  // namespace zhost
