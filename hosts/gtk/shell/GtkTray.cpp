// How the trays' events reach the layer (TrayEvents::OnTrayEvent):
//
//   StatusNotifierItem (D-Bus)       XEmbed tray (GtkStatusIcon)
//   ContextMenu(x, y) -> RightDown   right press ("popup-menu") -> RightDown
//     (X11 only)
//   Activate(x, y)    -> LeftDouble  left press                 -> LeftDown
//   SecondaryActivate -> nothing     left release               -> LeftUp
//   Scroll            -> nothing     left double press          -> LeftDouble
//   its D-Bus menu    -> MenuWanted  "activate"                 -> nothing
//
// Activate counts as a double click because the protocol has none, and the
// icon is the way back to a window the boss key hid. An XEmbed tray passes
// on the real clicks, so there a single one does nothing.
//
// The menu. Panels draw the item's D-Bus menu (the Menu property,
// GtkTrayMenu) themselves, on Wayland as on X11: it reports a right click
// whenever it needs the layer's menu, and the layer's menu call that follows
// (ServeMenu) gives it the entries and takes back the command of the entry
// the panel clicked; nothing opens on our side. The XEmbed icon's right
// press, a real input event of ours, opens the GTK menu at the pointer
// (Host::CursorPos), where the click on the panel left it. So does
// ContextMenu, for panels that do not draw menus, but only on X11: elsewhere
// a menu needs an input event of ours to open on, and ContextMenu is refused.
//
// The item is offered as StatusNotifierItem to every watcher that appears on
// the session bus (one that restarts gets it again). While there is none,
// an X11 display gets the XEmbed icon instead, which docks into the
// _NET_SYSTEM_TRAY_S<n> owner when there is one. Shown() says whether
// either holds the icon: where neither does, the icon is no way back to a
// hidden window, and the host shows such a window minimized (StrandedWindows).
#include "GtkTray.h"

#include <algorithm>
#include <utility>

#include "GtkStatusItem.h"
#include "GtkTrayMenu.h"
#include "GtkTrayXEmbed.h"

namespace zhost {

namespace {
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
}  // namespace

struct GtkTray::Item {
  IconId id = 0;
  TrayEvents* events = nullptr;
  TrayLook look;
  int number = 0;  // among this process's icons, from 1
  std::unique_ptr<GtkStatusItem> status;  // while exported
  std::unique_ptr<GtkTrayXEmbed> xembed;
};

GtkTray::GtkTray(GtkSessionBus& bus) : m_bus(bus) {}

GtkTray::~GtkTray() {
  m_shownChanged = nullptr;
  m_bus.Forget(this);
  while (!m_items.empty()) Remove(m_items.begin()->first);
  Keep(nullptr);
}

GtkTray::Item* GtkTray::Find(IconId id) const {
  auto it = m_items.find(id);
  return it == m_items.end() ? nullptr : it->second.get();
}

class GtkTray::Icon final : public TrayIcon {
 public:
  Icon(GtkTray& tray, IconId id) : m_tray(tray), m_id(id) {}
  ~Icon() override { m_tray.Remove(m_id); }
  bool Update(const std::u16string& tip, const PicturePtr& icon) override {
    m_tray.Update(m_id, TrayLook{tip, icon});
    return true;
  }

 private:
  GtkTray& m_tray;
  IconId m_id;
};

void GtkTray::Update(IconId id, const TrayLook& look) {
  Item* item = Find(id);
  if (item == nullptr) return;
  bool newTip = !look.tip.empty() && look.tip != item->look.tip;
  bool newIcon = look.icon && look.icon != item->look.icon;
  if (newTip) item->look.tip = look.tip;
  if (newIcon) item->look.icon = look.icon;
  if (item->status) item->status->LookChanged(newTip, newIcon);
  if (item->xembed && (newTip || newIcon)) item->xembed->Update(item->look);
}

std::unique_ptr<TrayIcon> GtkTray::Add(TrayEvents& events, const TrayLook& look) {
  IconId id = m_nextId++;
  auto item = std::make_unique<Item>();
  item->id = id;
  item->events = &events;
  item->look = look;
  // The lowest number free in this process, 1 for the first icon.
  for (item->number = 1;; ++item->number) {
    bool used = std::any_of(m_items.begin(), m_items.end(),
                            [&](const auto& entry) { return entry.second->number == item->number; });
    if (!used) break;
  }
  Item& added = *item;
  m_items[id] = std::move(item);

  if (m_bus.Connection() != nullptr) Export(added);
  else Connect();
  if (m_watcher == Watcher::Absent) UseXEmbed(added, true);
  return std::make_unique<Icon>(*this, id);
}

void GtkTray::Remove(IconId id) {
  auto it = m_items.find(id);
  if (it == m_items.end()) return;
  UseXEmbed(*it->second, false);
  m_items.erase(it);
  if (m_items.empty() && m_watch != 0) {
    g_bus_unwatch_name(m_watch);
    m_watch = 0;
    m_watcher = Watcher::Unknown;
  }
  CheckShown();
}

// ---- Session bus ----

void GtkTray::Connect() {
  if (m_connecting) return;
  m_connecting = true;
  m_bus.Connect(this, [this](GDBusConnection* bus) {
    if (bus == nullptr) {
      m_watcher = Watcher::Absent;
      for (auto& [id, item] : m_items) UseXEmbed(*item, true);
      return;
    }
    for (auto& [id, item] : m_items) Export(*item);
  });
}

void GtkTray::Export(Item& item) {
  if (m_watch == 0) {
    m_watch = g_bus_watch_name_on_connection(m_bus.Connection(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                             OnWatcherAppeared, OnWatcherVanished, this, nullptr);
  }
  IconId id = item.id;
  item.status = std::make_unique<GtkStatusItem>(
      m_bus.Connection(), item.number, item.look,
      GtkStatusItem::Events{[this, id](TrayEvent event) { Notify(id, event); }, [this, id] { WantMenu(id); }});
  if (!item.status->Exported()) {
    item.status.reset();
    return;
  }
  if (m_watcher == Watcher::Present) item.status->WatcherAppeared();
  CheckShown();
}

void GtkTray::OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
  auto* tray = static_cast<GtkTray*>(data);
  tray->m_watcher = Watcher::Present;
  for (auto& [id, item] : tray->m_items) {
    tray->UseXEmbed(*item, false);
    if (item->status) item->status->WatcherAppeared();
  }
  tray->CheckShown();
}

void GtkTray::OnWatcherVanished(GDBusConnection*, const gchar*, gpointer data) {
  auto* tray = static_cast<GtkTray*>(data);
  tray->m_watcher = Watcher::Absent;
  for (auto& [id, item] : tray->m_items) {
    if (item->status) item->status->WatcherVanished();
    tray->UseXEmbed(*item, true);
  }
}

// ---- Events ----

void GtkTray::UseXEmbed(Item& item, bool use) {
  if (!use) {
    item.xembed.reset();
    CheckShown();
    return;
  }
  if (item.xembed) return;
  IconId id = item.id;
  item.xembed = GtkTrayXEmbed::Create(
      item.look, [this, id](TrayEvent event) { Notify(id, event); }, [this] { CheckShown(); });
  CheckShown();
}

void GtkTray::CheckShown() {
  bool shown = std::any_of(m_items.begin(), m_items.end(), [this](const auto& entry) {
    const Item& item = *entry.second;
    return (m_watcher == Watcher::Present && item.status) || (item.xembed && item.xembed->Docked());
  });
  if (shown == m_shown) return;
  m_shown = shown;
  if (m_shownChanged) m_shownChanged();
}

void GtkTray::Notify(IconId id, TrayEvent event) {
  Item* item = Find(id);
  if (item == nullptr) return;
  // The press was on the panel, outside the program's windows, where a
  // pointer moved by a warp leaves no trace: where it is gets asked anew.
  if (m_pPointer != nullptr) m_pPointer->Forget();
  // The layer opens a menu for the event later, from its queue, when GTK
  // knows no current event; without the press, the menu would take the
  // button's release for a click beside it and close.
  Keep(gtk_get_current_event());
  if (event == TrayEvent::RightDown) m_rightClicks.push_back(RightClick{id, false});
  item->events->OnTrayEvent(event);
}

void GtkTray::WantMenu(IconId id) {
  Item* item = Find(id);
  if (item == nullptr) return;
  m_rightClicks.push_back(RightClick{id, true});
  item->events->OnTrayEvent(TrayEvent::MenuWanted);
}

bool GtkTray::ServeMenu(const std::vector<MenuItem>& items, unsigned& chosen) {
  chosen = 0;
  if (m_rightClicks.empty()) return false;
  RightClick click = m_rightClicks.front();
  m_rightClicks.pop_front();
  if (!click.forMenu) return false;
  // An item that went meanwhile took its menu along: nothing to choose.
  Item* item = Find(click.id);
  GtkTrayMenu* menu = item != nullptr && item->status ? item->status->Menu() : nullptr;
  if (menu != nullptr) chosen = menu->Serve(items);
  return true;
}

GdkEvent* GtkTray::TakeEvent() { return std::exchange(m_event, nullptr); }

void GtkTray::Keep(GdkEvent* event) {
  if (m_event != nullptr) gdk_event_free(m_event);
  m_event = event;
}

}  // namespace zhost
