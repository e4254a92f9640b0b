// How the trays' events reach the layer (TrayEvents::OnTrayEvent):
//
//   StatusNotifierItem (D-Bus)       XEmbed tray (GtkStatusIcon)
//   ContextMenu(x, y) -> RightDown   right press ("popup-menu") -> RightDown
//     (X11 only)
//   Activate(x, y)    -> LeftDouble  left press                 -> LeftDown
//   SecondaryActivate -> nothing     left release               -> LeftUp
//   Scroll            -> nothing     left double press          -> LeftDouble
//   its D-Bus menu    -> RightDown   "activate"                 -> nothing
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
// hidden window, and the host shows such a window minimized (GtkSurface::Show).
#include "GtkTray.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "GtkConvert.h"
#include "GtkTrayMenu.h"
#include "GtkTrayXEmbed.h"
#include "host/Text.h"

#include <gdk/gdkx.h>

namespace zhost {

namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kItemId = "com.tolvo.Zimbrel";
// The Menu of an item whose D-Bus menu could not be exported.
constexpr const char* kNoMenu = "/NO_DBUSMENU";

constexpr const char* kItemXml =
    "<node><interface name='org.kde.StatusNotifierItem'>"
    "<property name='Category' type='s' access='read'/>"
    "<property name='Id' type='s' access='read'/>"
    "<property name='Title' type='s' access='read'/>"
    "<property name='Status' type='s' access='read'/>"
    "<property name='IconName' type='s' access='read'/>"
    "<property name='IconPixmap' type='a(iiay)' access='read'/>"
    "<property name='ToolTip' type='(sa(iiay)ss)' access='read'/>"
    "<property name='ItemIsMenu' type='b' access='read'/>"
    "<property name='Menu' type='o' access='read'/>"
    "<method name='Activate'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>"
    "<method name='SecondaryActivate'><arg name='x' type='i' direction='in'/>"
    "<arg name='y' type='i' direction='in'/></method>"
    "<method name='ContextMenu'><arg name='x' type='i' direction='in'/><arg name='y' type='i' direction='in'/></method>"
    "<method name='Scroll'><arg name='delta' type='i' direction='in'/>"
    "<arg name='orientation' type='s' direction='in'/></method>"
    "<signal name='NewTitle'/><signal name='NewIcon'/><signal name='NewToolTip'/>"
    "<signal name='NewStatus'><arg name='status' type='s'/></signal>"
    "</interface></node>";

GDBusInterfaceInfo* ItemInterface() {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
  return node != nullptr ? g_dbus_node_info_lookup_interface(node, kItemInterface) : nullptr;
}

// The picture as the protocol wants it: ARGB32 in network byte order, not
// premultiplied (the layer's pictures are premultiplied, native order).
GVariant* Pixmaps(const PicturePtr& icon) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
  GdkPixbuf* straight = icon ? PixbufOf(*icon) : nullptr;  // straight RGBA
  if (straight != nullptr) {
    int width = gdk_pixbuf_get_width(straight), height = gdk_pixbuf_get_height(straight);
    int stride = gdk_pixbuf_get_rowstride(straight);
    const guchar* data = gdk_pixbuf_read_pixels(straight);
    std::string argb;
    argb.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
      const guchar* row = data + static_cast<size_t>(y) * stride;
      for (int x = 0; x < width; ++x) {
        const guchar* rgba = row + 4 * x;
        for (int channel : {3, 0, 1, 2}) argb.push_back(static_cast<char>(rgba[channel]));
      }
    }
    g_variant_builder_add(&list, "(ii@ay)", width, height,
                          g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1));
    g_object_unref(straight);
  }
  return g_variant_builder_end(&list);
}

}  // namespace

struct GtkTray::Item {
  Key key = 0;
  TrayEvents* events = nullptr;
  TrayLook icon;
  int number = 0;     // the N of org.kde.StatusNotifierItem-PID-N
  std::string name;   // that well-known name
  std::string path;   // where the item's object lies
  guint object = 0;   // the exported object, 0 when not exported
  guint owning = 0;   // the name request, 0 when none
  NameState nameState = NameState::Pending;
  std::unique_ptr<GtkTrayMenu> menu;  // its D-Bus menu, while exported
  std::unique_ptr<GtkTrayXEmbed> xembed;
};

GtkTray::GtkTray() : m_cancel(g_cancellable_new()) {}

GtkTray::~GtkTray() {
  m_shownChanged = nullptr;
  while (!m_items.empty()) Remove(m_items.begin()->first);
  Keep(nullptr);
  g_cancellable_cancel(m_cancel);
  g_object_unref(m_cancel);
  if (m_bus != nullptr) g_object_unref(m_bus);
}

GtkTray::Item* GtkTray::Find(const Key& key) const {
  auto it = m_items.find(key);
  return it == m_items.end() ? nullptr : it->second.get();
}

class GtkTray::Icon final : public TrayIcon {
 public:
  Icon(GtkTray& tray, Key key) : m_tray(tray), m_key(key) {}
  ~Icon() override { m_tray.Remove(m_key); }
  bool Update(const std::u16string& tip, const PicturePtr& icon) override {
    m_tray.Update(m_key, TrayLook{tip, icon});
    return true;
  }

 private:
  GtkTray& m_tray;
  Key m_key;
};

void GtkTray::Update(Key key, const TrayLook& icon) {
  if (Item* item = Find(key)) {
    bool newTip = !icon.tip.empty() && icon.tip != item->icon.tip;
    bool newIcon = icon.icon && icon.icon != item->icon.icon;
    if (newTip) item->icon.tip = icon.tip;
    if (newIcon) item->icon.icon = icon.icon;
    if (newTip) {
      Emit(*item, "NewTitle");
      Emit(*item, "NewToolTip");
    }
    if (newIcon) Emit(*item, "NewIcon");
    if (item->xembed && (newTip || newIcon)) item->xembed->Update(item->icon);
  }
}

std::unique_ptr<TrayIcon> GtkTray::Add(TrayEvents& events, const TrayLook& look) {
  Key key = m_nextKey++;
  auto item = std::make_unique<Item>();
  item->key = key;
  item->events = &events;
  item->icon = look;
  // The lowest number free in this process, 1 for the first icon.
  for (item->number = 1;; ++item->number) {
    bool used = std::any_of(m_items.begin(), m_items.end(),
                            [&](const auto& entry) { return entry.second->number == item->number; });
    if (!used) break;
  }
  item->name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(item->number);
  item->path = item->number == 1 ? "/StatusNotifierItem" : "/StatusNotifierItem" + std::to_string(item->number);
  Item& added = *item;
  m_items[key] = std::move(item);

  if (m_bus != nullptr) Export(added);
  else Connect();
  if (m_watcher == Watcher::Absent) UseXEmbed(added, true);
  return std::make_unique<Icon>(*this, key);
}

void GtkTray::Remove(Key key) {
  auto it = m_items.find(key);
  if (it == m_items.end()) return;
  Unexport(*it->second);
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
  // Asynchronously: start-up does not wait for the bus.
  g_bus_get(G_BUS_TYPE_SESSION, m_cancel, OnBusReady, this);
}

void GtkTray::OnBusReady(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  if (bus == nullptr) {
    bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (!cancelled) g_message("notification area: no session bus (%s)", error->message);
    g_error_free(error);
    if (cancelled) return;  // the tray is gone
    auto* tray = static_cast<GtkTray*>(data);
    tray->m_watcher = Watcher::Absent;
    for (auto& [key, item] : tray->m_items) tray->UseXEmbed(*item, true);
    return;
  }
  auto* tray = static_cast<GtkTray*>(data);
  tray->m_bus = bus;
  // A bus that goes away takes the icon with it, not the program.
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  for (auto& [key, item] : tray->m_items) tray->Export(*item);
}

void GtkTray::Export(Item& item) {
  if (m_watch == 0) {
    m_watch = g_bus_watch_name_on_connection(m_bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, OnWatcherAppeared,
                                             OnWatcherVanished, this, nullptr);
  }
  static const GDBusInterfaceVTable vtable{OnMethodCall, OnGetProperty, nullptr, {}};
  GError* error = nullptr;
  item.object = g_dbus_connection_register_object(m_bus, item.path.c_str(), ItemInterface(), &vtable,
                                                  new Ref{this, item.key}, FreeRef, &error);
  if (item.object == 0) {
    g_message("notification area: cannot export %s (%s)", item.path.c_str(), error->message);
    g_error_free(error);
    return;
  }
  // Exported before the name is: a watcher reads Menu at once.
  Key key = item.key;
  item.menu = std::make_unique<GtkTrayMenu>(m_bus, item.path + "/Menu", [this, key] { AskMenu(key); });
  if (!item.menu->Exported()) item.menu.reset();
  CheckShown();
  item.nameState = NameState::Pending;
  item.owning = g_bus_own_name_on_connection(m_bus, item.name.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                             OnNameAcquired, OnNameLost,
                                             new Ref{this, item.key}, FreeRef);
}

void GtkTray::Unexport(Item& item) {
  UseXEmbed(item, false);
  if (item.owning != 0) g_bus_unown_name(item.owning);
  if (item.object != 0) g_dbus_connection_unregister_object(m_bus, item.object);
  item.menu.reset();
  item.owning = 0;
  item.object = 0;
}

void GtkTray::Register(Item& item) {
  if (m_watcher != Watcher::Present || item.object == 0 || item.nameState == NameState::Pending) return;
  // Watchers look for a named item at /StatusNotifierItem; any other item
  // (a second icon, or a name someone else holds) is offered by its path on
  // our connection.
  bool byName = item.nameState == NameState::Owned && item.number == 1;
  const std::string& service = byName ? item.name : item.path;
  g_dbus_connection_call(m_bus, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", service.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                         OnRegistered, nullptr);
}

void GtkTray::OnRegistered(GObject* bus, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (reply != nullptr) g_variant_unref(reply);
  if (error != nullptr) {
    g_message("notification area: the watcher refused the icon (%s)", error->message);
    g_error_free(error);
  }
}

void GtkTray::OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
  auto* tray = static_cast<GtkTray*>(data);
  tray->m_watcher = Watcher::Present;
  for (auto& [key, item] : tray->m_items) {
    tray->UseXEmbed(*item, false);
    tray->Register(*item);
  }
  tray->CheckShown();
}

void GtkTray::OnWatcherVanished(GDBusConnection*, const gchar*, gpointer data) {
  auto* tray = static_cast<GtkTray*>(data);
  tray->m_watcher = Watcher::Absent;
  for (auto& [key, item] : tray->m_items) tray->UseXEmbed(*item, true);
}

void GtkTray::OnNameAcquired(GDBusConnection*, const gchar*, gpointer data) {
  auto* ref = static_cast<Ref*>(data);
  if (Item* item = ref->tray->Find(ref->key)) {
    item->nameState = NameState::Owned;
    ref->tray->Register(*item);
  }
}

void GtkTray::OnNameLost(GDBusConnection*, const gchar*, gpointer data) {
  auto* ref = static_cast<Ref*>(data);
  Item* item = ref->tray->Find(ref->key);
  if (item == nullptr || item->nameState == NameState::Lost) return;
  bool wasOwned = item->nameState == NameState::Owned;
  item->nameState = NameState::Lost;
  if (!wasOwned) ref->tray->Register(*item);  // taken by someone else: offer the path
}

void GtkTray::FreeRef(gpointer ref) { delete static_cast<Ref*>(ref); }

// ---- The item's object ----

void GtkTray::OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
  auto* ref = static_cast<Ref*>(data);
  if (ref->tray->Find(ref->key) == nullptr) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT, "no such icon");
    return;
  }
  bool contextMenu = g_strcmp0(method, "ContextMenu") == 0;
  if (contextMenu && !GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_NOT_SUPPORTED,
                                          "the item's menu is its D-Bus menu (Menu)");
    return;
  }
  // Answered first: the layer only queues the event, but the caller need not
  // wait for a menu the event may open.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (contextMenu) ref->tray->Notify(ref->key, TrayEvent::RightDown);
  else if (g_strcmp0(method, "Activate") == 0) ref->tray->Notify(ref->key, TrayEvent::LeftDouble);
}

GVariant* GtkTray::OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                 GError** error, gpointer data) {
  auto* ref = static_cast<Ref*>(data);
  const Item* item = ref->tray->Find(ref->key);
  GVariant* value = item != nullptr ? ref->tray->Property(*item, name) : nullptr;
  if (value == nullptr) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
  return value;
}

GVariant* GtkTray::Property(const Item& item, const char* name) const {
  std::string tip = Utf8(item.icon.tip);
  if (g_strcmp0(name, "Category") == 0) return g_variant_new_string("ApplicationStatus");
  if (g_strcmp0(name, "Id") == 0) return g_variant_new_string(kItemId);
  if (g_strcmp0(name, "Title") == 0) return g_variant_new_string(tip.c_str());
  if (g_strcmp0(name, "Status") == 0) return g_variant_new_string("Active");
  if (g_strcmp0(name, "IconName") == 0) return g_variant_new_string("");
  if (g_strcmp0(name, "IconPixmap") == 0) return Pixmaps(item.icon.icon);
  if (g_strcmp0(name, "ToolTip") == 0) {
    GVariant* noIcon = g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
    return g_variant_new("(s@a(iiay)ss)", "", noIcon, tip.c_str(), "");
  }
  if (g_strcmp0(name, "ItemIsMenu") == 0) return g_variant_new_boolean(FALSE);
  if (g_strcmp0(name, "Menu") == 0) return g_variant_new_object_path(item.menu ? item.menu->Path().c_str() : kNoMenu);
  return nullptr;
}

void GtkTray::Emit(const Item& item, const char* signal) const {
  if (m_bus == nullptr || item.object == 0) return;
  g_dbus_connection_emit_signal(m_bus, nullptr, item.path.c_str(), kItemInterface, signal, nullptr, nullptr);
}

// ---- Events ----

void GtkTray::UseXEmbed(Item& item, bool use) {
  if (!use) {
    item.xembed.reset();
    CheckShown();
    return;
  }
  if (item.xembed) return;
  Key key = item.key;
  item.xembed = GtkTrayXEmbed::Create(
      item.icon, [this, key](TrayEvent event) { Notify(key, event); }, [this] { CheckShown(); });
  CheckShown();
}

void GtkTray::CheckShown() {
  bool shown = std::any_of(m_items.begin(), m_items.end(), [this](const auto& entry) {
    const Item& item = *entry.second;
    return (m_watcher == Watcher::Present && item.object != 0) || (item.xembed && item.xembed->Docked());
  });
  if (shown == m_shown) return;
  m_shown = shown;
  if (m_shownChanged) m_shownChanged();
}

void GtkTray::Notify(const Key& key, TrayEvent event) {
  Item* item = Find(key);
  if (item == nullptr) return;
  // The press was on the panel, outside the program's windows, where a
  // pointer moved by a warp leaves no trace: where it is gets asked anew.
  if (m_pPointer != nullptr) m_pPointer->Forget();
  // The layer opens a menu for the event later, from its queue, when GTK
  // knows no current event; without the press, the menu would take the
  // button's release for a click beside it and close.
  Keep(gtk_get_current_event());
  if (event == TrayEvent::RightDown) m_rightClicks.push_back(RightClick{key, false});
  item->events->OnTrayEvent(event);
}

void GtkTray::AskMenu(const Key& key) {
  Item* item = Find(key);
  if (item == nullptr) return;
  m_rightClicks.push_back(RightClick{key, true});
  item->events->OnTrayEvent(TrayEvent::RightDown);
}

bool GtkTray::ServeMenu(const std::vector<MenuItem>& items, unsigned& chosen) {
  chosen = 0;
  if (m_rightClicks.empty()) return false;
  RightClick click = m_rightClicks.front();
  m_rightClicks.pop_front();
  if (!click.forMenu) return false;
  // An item that went meanwhile took its menu along: nothing to choose.
  Item* item = Find(click.key);
  if (item != nullptr && item->menu) chosen = item->menu->Serve(items);
  return true;
}

GdkEvent* GtkTray::TakeEvent() { return std::exchange(m_event, nullptr); }

void GtkTray::Keep(GdkEvent* event) {
  if (m_event != nullptr) gdk_event_free(m_event);
  m_event = event;
}

}  // namespace zhost
