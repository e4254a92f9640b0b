// One notification-area icon as a StatusNotifierItem
// (org.kde.StatusNotifierItem) on the session bus: its object and
// properties, its well-known name, its offer to the watcher and its D-Bus
// menu. GtkTray decides when there is one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/Host.h"

#include "GtkTrayMenu.h"
#include "TrayLook.h"

#include <gio/gio.h>

namespace zhost {

class GtkStatusItem {
 public:
  struct Events {
    // A panel's click on the item (Activate, ContextMenu).
    std::function<void(TrayEvent event)> clicked;
    // The item's D-Bus menu wants the layer's menu (GtkTrayMenu::Ask).
    GtkTrayMenu::Ask menuWanted;
  };

  // Exported on `bus` as the `number`th item of this process (from 1),
  // showing `look`, which outlives it; see Exported.
  GtkStatusItem(GDBusConnection* bus, int number, const TrayLook& look, Events events);
  ~GtkStatusItem();
  GtkStatusItem(const GtkStatusItem&) = delete;
  GtkStatusItem& operator=(const GtkStatusItem&) = delete;

  bool Exported() const { return m_object != 0; }
  GtkTrayMenu* Menu() const { return m_menu.get(); }
  // A watcher is there (again, after a restart): the item is offered to it.
  void WatcherAppeared();
  void WatcherVanished() { m_watcher = false; }
  // The look changed: hosts are told.
  void LookChanged(bool tip, bool icon) const;

 private:
  enum class NameState { Pending, Owned, Lost };
  void Register();
  void Emit(const char* signal) const;
  GVariant* Property(const char* name) const;
  // What a D-Bus callback gets: GDBus may hold it after the item went.
  struct Ref {
    std::weak_ptr<bool> alive;
    GtkStatusItem* item;
  };
  Ref* NewRef() { return new Ref{m_alive, this}; }
  static GtkStatusItem* Live(gpointer ref);

  static void OnNameAcquired(GDBusConnection*, const gchar*, gpointer ref);
  static void OnNameLost(GDBusConnection*, const gchar*, gpointer ref);
  static void OnRegistered(GObject* bus, GAsyncResult* result, gpointer);
  static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* params, GDBusMethodInvocation* invocation, gpointer ref);
  static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                 GError** error, gpointer ref);
  static void FreeRef(gpointer ref);

  GDBusConnection* m_bus;
  int m_number;       // the N of org.kde.StatusNotifierItem-PID-N
  std::string m_name;  // that well-known name
  std::string m_path;  // where the item's object lies
  const TrayLook& m_look;
  Events m_events;
  guint m_object = 0;  // the exported object, 0 when not exported
  guint m_owning = 0;  // the name request, 0 when none
  NameState m_nameState = NameState::Pending;
  bool m_watcher = false;
  std::unique_ptr<GtkTrayMenu> m_menu;  // its D-Bus menu, while exported
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zhost
