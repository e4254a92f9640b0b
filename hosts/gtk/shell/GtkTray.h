// The notification-area icons of the GTK host: a StatusNotifierItem on the
// session bus where a watcher is, an XEmbed tray icon where only that exists.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/Host.h"

#include "GtkPointer.h"
#include "GtkTrayXEmbed.h"

#include <gio/gio.h>

namespace zhost {

class GtkTrayMenu;
class GtkTrayXEmbed;

class GtkTray {
 public:
  GtkTray();
  ~GtkTray();
  GtkTray(const GtkTray&) = delete;
  GtkTray& operator=(const GtkTray&) = delete;

  void SetPointer(GtkPointer* pointer) { m_pPointer = pointer; }
  // An icon whose events go to `events`; it leaves every tray when destroyed.
  std::unique_ptr<TrayIcon> Add(TrayEvents& events, const TrayLook& look);
  // The GDK event behind an icon's last report (a press on an XEmbed icon),
  // for the menu that report opens; null once taken, or when a D-Bus call
  // made the report. The caller frees it.
  GdkEvent* TakeEvent();
  // The layer's menu call (`items`) after a right click an item's D-Bus menu
  // reported: true when it was one, with the command the panel's click
  // chose in `chosen` (0: none); nothing is to be shown then. False for the
  // right clicks of the XEmbed icon and ContextMenu, whose menu is ours.
  bool ServeMenu(const std::vector<MenuItem>& items, unsigned& chosen);
  // Whether a notification area shows an icon of ours: a watcher is there
  // for the item, or an XEmbed tray holds the icon. `changed` hears when
  // that changes.
  bool Shown() const { return m_shown; }
  void SetShownChanged(std::function<void()> changed) { m_shownChanged = std::move(changed); }

 private:
  // Icons are named by a number of their own: D-Bus callbacks may arrive
  // after an icon went, and must find nothing then.
  using Key = unsigned;
  class Icon;
  void Update(Key key, const TrayLook& look);
  void Remove(Key key);
  enum class Watcher { Unknown, Present, Absent };
  enum class NameState { Pending, Owned, Lost };
  struct Item;
  // What a D-Bus callback of an item gets: the item is looked up again, so a
  // late callback of a removed item finds nothing.
  struct Ref {
    GtkTray* tray;
    Key key;
  };

  Item* Find(const Key& key) const;
  void Connect();
  void Export(Item& item);
  void Unexport(Item& item);
  void Register(Item& item);
  void UseXEmbed(Item& item, bool use);
  void Notify(const Key& key, TrayEvent event);
  // A right click for the item's D-Bus menu, which wants the layer's menu.
  void AskMenu(const Key& key);
  void CheckShown();
  // Holds `event` (owned, or null) in place of the one held before.
  void Keep(GdkEvent* event);
  GVariant* Property(const Item& item, const char* name) const;
  // Tells hosts that a property changed (NewTitle, NewIcon, NewToolTip).
  void Emit(const Item& item, const char* signal) const;

  static void OnBusReady(GObject*, GAsyncResult* result, gpointer tray);
  static void OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer tray);
  static void OnWatcherVanished(GDBusConnection*, const gchar*, gpointer tray);
  static void OnNameAcquired(GDBusConnection*, const gchar*, gpointer ref);
  static void OnNameLost(GDBusConnection*, const gchar*, gpointer ref);
  static void OnRegistered(GObject* bus, GAsyncResult* result, gpointer);
  static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* params, GDBusMethodInvocation* invocation, gpointer ref);
  static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                 GError** error, gpointer ref);
  static void FreeRef(gpointer ref);

  GtkPointer* m_pPointer = nullptr;
  Key m_nextKey = 1;
  GCancellable* m_cancel = nullptr;
  GDBusConnection* m_bus = nullptr;
  bool m_connecting = false;
  guint m_watch = 0;
  Watcher m_watcher = Watcher::Unknown;
  std::map<Key, std::unique_ptr<Item>> m_items;
  GdkEvent* m_event = nullptr;  // see TakeEvent
  // The right clicks reported, oldest first: the layer answers each with
  // one menu call, in the order of its queue. True for a D-Bus menu's ask.
  struct RightClick {
    Key key;
    bool forMenu;
  };
  std::deque<RightClick> m_rightClicks;
  bool m_shown = false;
  std::function<void()> m_shownChanged;
};

}  // namespace zhost
