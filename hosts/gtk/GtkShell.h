// Shell services on GTK: message boxes and popup menus run as nested loops
// of the layer, and addresses opened with the desktop's default handler.
#pragma once

#include <string>
#include <vector>

#include "host/Host.h"

#include <gtk/gtk.h>

namespace zhost {

class GtkShell {
 public:
  void SetSink(HostSink* sink) { m_sink = sink; }
  // Modal box over `owner` (may be null); IDOK, IDCANCEL, IDYES or IDNO.
  int MessageBox(GtkWindow* owner, const std::u16string& text, const std::u16string& caption, unsigned type);
  // Menu at a screen point; the chosen command, 0 when closed without a choice.
  unsigned PopupMenu(GtkWindow* owner, const std::vector<MenuItem>& items, POINT screen);
  // Only http and https addresses are handed to the desktop.
  bool OpenExternal(const std::u16string& address);

 private:
  struct BoxRun {
    gint response = GTK_RESPONSE_NONE;
    bool done = false;
  };
  struct MenuRun {
    unsigned chosen = 0;
    bool done = false;
  };

  // Signal handlers, named after their signals.
  static void OnResponse(GtkDialog*, gint response, gpointer run);
  static void OnDestroy(GtkWidget*, gpointer run);
  static void OnActivate(GtkMenuItem* item, gpointer run);
  static void OnDeactivate(GtkMenuShell*, gpointer run);

  HostSink* m_sink = nullptr;
};

}  // namespace zhost
