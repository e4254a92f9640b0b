// Shell services of a host: boxes, menus, the notification area, external
// addresses and the web engine's folders.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Types.h"

namespace zhost {

class Surface;

// The layer's side of one notification-area icon.
class TrayEvents {
 public:
  virtual void OnTrayEvent(TrayEvent event) = 0;

 protected:
  ~TrayEvents() = default;
};

// An icon in the notification area; it leaves every tray when destroyed.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  // An empty tip or a missing picture keeps the one the icon had.
  // False when no tray takes the icon.
  virtual bool Update(const std::u16string& tip, const PicturePtr& icon) = 0;
};

class Shell {
 public:
  virtual ~Shell() = default;
  // Modal box over `owner` (may be null). Closed without a button, a box
  // answers Ok when Ok is its only button, Cancel otherwise.
  virtual BoxAnswer MessageBox(Surface* owner, const std::u16string& text, const std::u16string& caption,
                               BoxType type) = 0;
  // Menu at a screen point; the chosen command, 0 when it closed without a
  // choice. After a TrayEvent::MenuWanted, the menu goes to the notification
  // area that wanted it, which may answer with the command of an entry it
  // showed before.
  virtual unsigned PopupMenu(Surface* owner, const std::vector<MenuItem>& items, Point screen) = 0;
  // Opens an address with the desktop's default handler.
  virtual bool OpenExternal(const std::u16string& address) = 0;
  // Null when no tray takes the icon.
  virtual std::unique_ptr<TrayIcon> AddTrayIcon(TrayEvents& events, const std::u16string& tip,
                                                const PicturePtr& icon) = 0;
  // The web engine's disk cache folder of this program, in the file-name form
  // of Text.h; empty when unknown.
  virtual std::u16string CacheFolder() = 0;
  // Files of the cache folder were deleted: pages must load from the network again.
  virtual void DropWebMemoryCache() = 0;
};

}  // namespace zhost
