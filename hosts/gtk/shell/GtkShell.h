// Shell services on GTK: message boxes and popup menus run as nested loops
// of the layer, addresses opened with the desktop's default handler, the
// notification area and the web engine's folders.
#pragma once

#include <string>
#include <vector>

#include "host/Host.h"

#include <gtk/gtk.h>

namespace zhost {

class GtkTray;
class GtkWebEngine;

class GtkShell final : public Shell {
 public:
  GtkShell(GtkTray& tray, GtkWebEngine& webEngine) : m_tray(tray), m_webEngine(webEngine) {}
  void SetLoop(Loop* loop) { m_loop = loop; }

  BoxAnswer MessageBox(Surface* owner, const std::u16string& text, const std::u16string& caption,
                       BoxType type) override;
  unsigned PopupMenu(Surface* owner, const std::vector<MenuItem>& items, Point screen) override;
  // Only http and https addresses are handed to the desktop.
  bool OpenExternal(const std::u16string& address) override;
  std::unique_ptr<TrayIcon> AddTrayIcon(TrayEvents& events, const std::u16string& tip,
                                        const PicturePtr& icon) override;
  std::u16string CacheFolder() override;
  void DropWebMemoryCache() override;

 private:
  struct BoxRun {
    std::string text;  // UTF-8, for Ctrl+C
    gint response = GTK_RESPONSE_NONE;
    bool done = false;
  };
  struct MenuRun {
    unsigned chosen = 0;
    bool done = false;
  };
  // Runs the layer's queue (or GLib's loop when there is no layer) until `done`.
  void RunUntil(const bool& done);

  // Signal handlers, named after their signals.
  static void OnResponse(GtkDialog*, gint response, gpointer run);
  static void OnDestroy(GtkWidget*, gpointer run);
  static gboolean OnKeyPressEvent(GtkWidget* dialog, GdkEventKey* event, gpointer run);
  static void OnActivate(GtkMenuItem* item, gpointer run);
  static void OnDeactivate(GtkMenuShell*, gpointer run);

  GtkTray& m_tray;
  GtkWebEngine& m_webEngine;
  Loop* m_loop = nullptr;
};

}  // namespace zhost
