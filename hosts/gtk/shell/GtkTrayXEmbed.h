// The notification-area icon for desktops whose tray speaks only XEmbed
// (the _NET_SYSTEM_TRAY_S<n> selection), through GtkStatusIcon.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "TrayLook.h"
#include "host/Host.h"

#include <gtk/gtk.h>

namespace zhost {

class GtkTrayXEmbed {
 public:
  using Notify = std::function<void(TrayEvent)>;

  // Null when the display is not an X11 one. The icon docks into the tray
  // now, or later when one starts; `docking` hears of every dock and undock.
  static std::unique_ptr<GtkTrayXEmbed> Create(const TrayLook& look, Notify notify, std::function<void()> docking);
  ~GtkTrayXEmbed();
  GtkTrayXEmbed(const GtkTrayXEmbed&) = delete;
  GtkTrayXEmbed& operator=(const GtkTrayXEmbed&) = delete;

  // Shows the icon's current tip and picture.
  void Update(const TrayLook& look);
  // Whether a tray holds the icon.
  bool Docked() const;

 private:
  GtkTrayXEmbed(GtkStatusIcon* status, Notify notify, std::function<void()> docking);

  // Signal handlers, named after their signals.
  static void OnPopupMenu(GtkStatusIcon*, guint button, guint time, gpointer self);
  static gboolean OnButtonPressEvent(GtkStatusIcon*, GdkEventButton* event, gpointer self);
  static gboolean OnButtonReleaseEvent(GtkStatusIcon*, GdkEventButton* event, gpointer self);
  static void OnNotifyEmbedded(GObject*, GParamSpec*, gpointer self);

  GtkStatusIcon* m_status;
  Notify m_notify;
  std::function<void()> m_docking;
};

}  // namespace zhost
