#include "GtkFullscreen.h"

#include "GtkScriptBridge.h"

#include <webkit2/webkit2.h>

namespace zhost {

namespace {

// Runs in the program's own script world, where the page cannot replace it.
constexpr const char* kExitScript =
    "if (document.fullscreenElement) document.exitFullscreen().catch(function () {});";

}  // namespace

GdkRectangle GtkFullscreen::Allocation(GtkWidget* child, const GdkRectangle& normal) const {
  if (child != m_page) return normal;
  GtkWidget* overlay = GTK_WIDGET(m_overlay);
  return GdkRectangle{0, 0, gtk_widget_get_allocated_width(overlay), gtk_widget_get_allocated_height(overlay)};
}

void GtkFullscreen::Enter(GtkWidget* page) {
  if (m_page == page) return;
  if (m_page != nullptr) Leave(true);
  m_page = page;
  gtk_container_child_get(GTK_CONTAINER(m_overlay), page, "index", &m_index, nullptr);
  Raise();
  gtk_window_fullscreen(m_window);
  // Without a window manager nobody carries out the request: the window is
  // placed here on its monitor. A window manager's fullscreen agrees with it.
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window));
  if (window != nullptr) {
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(window), window);
    GdkRectangle screen;
    gdk_monitor_get_geometry(monitor, &screen);
    gtk_window_move(m_window, screen.x, screen.y);
    gtk_window_resize(m_window, screen.width, screen.height);
  }
  gtk_widget_queue_resize(GTK_WIDGET(m_overlay));
}

void GtkFullscreen::Raise() {
  if (m_page != nullptr) gtk_overlay_reorder_overlay(m_overlay, m_page, -1);
}

void GtkFullscreen::Leave(bool tellPage) {
  GtkWidget* page = m_page;
  if (page == nullptr) return;
  m_page = nullptr;
  gtk_overlay_reorder_overlay(m_overlay, page, m_index);
  gtk_window_unfullscreen(m_window);
  gtk_widget_queue_resize(GTK_WIDGET(m_overlay));
  // WebKit offers no call to end a page's fullscreen state: the page's own
  // exit does it, and WebKit then reports the leaving (already done here).
  if (tellPage && WEBKIT_IS_WEB_VIEW(page))
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(page), kExitScript, -1, GtkScriptBridge::kWorld, nullptr,
                                        nullptr, nullptr, nullptr);
}

}  // namespace zhost
