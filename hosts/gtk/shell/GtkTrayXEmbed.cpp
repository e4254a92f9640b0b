#include "GtkTrayXEmbed.h"

#include "GtkConvert.h"
#include "host/Text.h"

#include <gdk/gdkx.h>

// GtkStatusIcon is deprecated, yet it is GTK 3's way onto an XEmbed tray.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace zhost {

std::unique_ptr<GtkTrayXEmbed> GtkTrayXEmbed::Create(const TrayLook& look, Notify notify,
                                                     std::function<void()> docking) {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return nullptr;
  std::unique_ptr<GtkTrayXEmbed> tray(
      new GtkTrayXEmbed(gtk_status_icon_new(), std::move(notify), std::move(docking)));
  tray->Update(look);
  gtk_status_icon_set_visible(tray->m_status, TRUE);
  return tray;
}

GtkTrayXEmbed::GtkTrayXEmbed(GtkStatusIcon* status, Notify notify, std::function<void()> docking)
    : m_status(status), m_notify(std::move(notify)), m_docking(std::move(docking)) {
  // No "activate": GTK emits it at a click's first press (or for Return),
  // which would open the window on a single click or early in a double one.
  g_signal_connect(m_status, "popup-menu", G_CALLBACK(OnPopupMenu), this);
  g_signal_connect(m_status, "button-press-event", G_CALLBACK(OnButtonPressEvent), this);
  g_signal_connect(m_status, "button-release-event", G_CALLBACK(OnButtonReleaseEvent), this);
  g_signal_connect(m_status, "notify::embedded", G_CALLBACK(OnNotifyEmbedded), this);
}

GtkTrayXEmbed::~GtkTrayXEmbed() {
  g_signal_handlers_disconnect_by_data(m_status, this);
  gtk_status_icon_set_visible(m_status, FALSE);
  g_object_unref(m_status);
}

void GtkTrayXEmbed::Update(const TrayLook& look) {
  std::string tip = Utf8(look.tip);
  gtk_status_icon_set_tooltip_text(m_status, tip.c_str());
  gtk_status_icon_set_title(m_status, tip.c_str());
  if (GdkPixbuf* picture = look.icon ? PixbufOf(*look.icon) : nullptr) {
    gtk_status_icon_set_from_pixbuf(m_status, picture);
    g_object_unref(picture);
  }
}

bool GtkTrayXEmbed::Docked() const { return gtk_status_icon_is_embedded(m_status) != FALSE; }

void GtkTrayXEmbed::OnNotifyEmbedded(GObject*, GParamSpec*, gpointer self) {
  static_cast<GtkTrayXEmbed*>(self)->m_docking();
}

void GtkTrayXEmbed::OnPopupMenu(GtkStatusIcon*, guint, guint, gpointer self) {
  static_cast<GtkTrayXEmbed*>(self)->m_notify(TrayEvent::RightDown);
}

// Left presses as the Windows shell reports them, down then double; GDK
// reports a double click's second press twice, as a press and as a double
// press, so it arrives as LeftDown and LeftDouble.
gboolean GtkTrayXEmbed::OnButtonPressEvent(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;  // GTK turns a right press into "popup-menu"
  auto* tray = static_cast<GtkTrayXEmbed*>(self);
  if (event->type == GDK_BUTTON_PRESS) tray->m_notify(TrayEvent::LeftDown);
  if (event->type == GDK_2BUTTON_PRESS) tray->m_notify(TrayEvent::LeftDouble);
  return TRUE;  // handled: GTK emits no "activate"
}

gboolean GtkTrayXEmbed::OnButtonReleaseEvent(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
  if (event->button == GDK_BUTTON_PRIMARY) static_cast<GtkTrayXEmbed*>(self)->m_notify(TrayEvent::LeftUp);
  return FALSE;
}

}  // namespace zhost

G_GNUC_END_IGNORE_DEPRECATIONS
