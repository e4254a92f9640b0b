// The notification-area icon for desktops whose tray speaks only XEmbed
// (the _NET_SYSTEM_TRAY_S<n> selection), through GtkStatusIcon.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/Host.h"

#include <gtk/gtk.h>

namespace zhost {

// What an icon shows.
struct TrayLook {
  std::u16string tip;
  PicturePtr icon;
};

class GtkTrayXEmbed {
 public:
  using Notify = std::function<void(TrayEvent)>;

  // Null when the display is not an X11 one. The icon docks into the tray
  // now, or later when one starts.
  static std::unique_ptr<GtkTrayXEmbed> Create(const TrayLook& look, Notify notify);
  ~GtkTrayXEmbed();
  GtkTrayXEmbed(const GtkTrayXEmbed&) = delete;
  GtkTrayXEmbed& operator=(const GtkTrayXEmbed&) = delete;

  // Shows the icon's current tip and picture.
  void Update(const TrayLook& look);

 private:
  GtkTrayXEmbed(GtkStatusIcon* status, Notify notify);

  // Signal handlers, named after their signals.
  static void OnPopupMenu(GtkStatusIcon*, guint button, guint time, gpointer self);
  static gboolean OnButtonPressEvent(GtkStatusIcon*, GdkEventButton* event, gpointer self);
  static gboolean OnButtonReleaseEvent(GtkStatusIcon*, GdkEventButton* event, gpointer self);

  GtkStatusIcon* m_status;
  Notify m_notify;
};

}  // namespace zhost
