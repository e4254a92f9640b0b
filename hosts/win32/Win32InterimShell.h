// INTERIM shell of the Win32 host, until the full one (tray icon, menus,
// external opens) lands: message boxes and the Internet cache folder only.
// The tray, menus and external opens answer "not available".
#pragma once

#include "host/Host.h"

namespace zhost {

class Win32Host;

class Win32InterimShell final : public Shell {
 public:
  explicit Win32InterimShell(Win32Host& host) : m_host(host) {}

  BoxAnswer MessageBox(Surface* owner, const std::u16string& text, const std::u16string& caption,
                       BoxType type) override;
  unsigned PopupMenu(Surface*, const std::vector<MenuItem>&, Point) override { return 0; }
  bool OpenExternal(const std::u16string&) override { return false; }
  std::unique_ptr<TrayIcon> AddTrayIcon(TrayEvents&, const std::u16string&, const PicturePtr&) override {
    return nullptr;
  }
  std::u16string CacheFolder() override;
  void DropWebMemoryCache() override {}

 private:
  Win32Host& m_host;
};

}  // namespace zhost
