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
#include "GtkSessionBus.h"
#include "GtkTrayXEmbed.h"

namespace zhost {

class GtkTray {
 public:
  explicit GtkTray(GtkSessionBus& bus);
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
  // The layer's menu call (`items`) after an item's D-Bus menu reported
  // TrayEvent::MenuWanted: true when it was one, with the command the panel's click
  // chose in `chosen` (0: none); nothing is to be shown then. False for the
  // right clicks of the XEmbed icon and ContextMenu, whose menu is ours.
  bool ServeMenu(const std::vector<MenuItem>& items, unsigned& chosen);
  // Whether a notification area shows an icon of ours: a watcher is there
  // for the item, or an XEmbed tray holds the icon. `changed` hears when
  // that changes.
  bool Shown() const { return m_shown; }
  void SetShownChanged(std::function<void()> changed) { m_shownChanged = std::move(changed); }

 private:
  // Icons are named by a number of their own: callbacks may arrive after an
  // icon went, and must find nothing then.
  using IconId = unsigned;
  class Icon;
  struct Item;
  enum class Watcher { Unknown, Present, Absent };

  void Update(IconId id, const TrayLook& look);
  void Remove(IconId id);
  Item* Find(IconId id) const;
  void Connect();
  void Export(Item& item);
  void UseXEmbed(Item& item, bool use);
  void Notify(IconId id, TrayEvent event);
  // The item's D-Bus menu wants the layer's menu.
  void WantMenu(IconId id);
  void CheckShown();
  // Holds `event` (owned, or null) in place of the one held before.
  void Keep(GdkEvent* event);

  static void OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer tray);
  static void OnWatcherVanished(GDBusConnection*, const gchar*, gpointer tray);

  GtkSessionBus& m_bus;
  GtkPointer* m_pPointer = nullptr;
  IconId m_nextId = 1;
  bool m_connecting = false;
  guint m_watch = 0;
  Watcher m_watcher = Watcher::Unknown;
  std::map<IconId, std::unique_ptr<Item>> m_items;
  GdkEvent* m_event = nullptr;  // see TakeEvent
  // The right clicks reported, oldest first: the layer answers each with
  // one menu call, in the order of its queue. True for a D-Bus menu's ask.
  struct RightClick {
    IconId id;
    bool forMenu;
  };
  std::deque<RightClick> m_rightClicks;
  bool m_shown = false;
  std::function<void()> m_shownChanged;
};

}  // namespace zhost
