/*
 * Exports the item's object and menu, then asks for its well-known name; the item is offered to
 * the watcher once both the name's fate and the watcher's presence are known. Either may come
 * last, so both paths end in Register. Clicks from the panel come in through OnMethodCall and go
 * out through the `clicked` callback, while the look is read afresh at each property request.
 * Callbacks that need the item reach it through a Ref, which tells whether it still exists.
 */
#include "GtkStatusItem.h"

#include <unistd.h>

#include <string>

#include "GtkConvert.h"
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

// GDBus checks calls against this description and refuses undeclared members and wrong argument
// types itself, so the handlers need not. Each property listed here needs its branch in Property.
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

// Parsed once and kept for the life of the process, since the returned interface belongs to the
// node.
GDBusInterfaceInfo* ItemInterface() {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kItemXml, nullptr);
  return node != nullptr ? g_dbus_node_info_lookup_interface(node, kItemInterface) : nullptr;
}

// The picture as the protocol wants it: ARGB32 in network byte order, not
// premultiplied (the layer's pictures are premultiplied, native order).
GVariant* Pixmaps(const PicturePtr& icon) {
  // Without a picture the list is closed with no entries, which is still a valid value of its
  // type.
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
      // Rows may be padded, so each one starts at a multiple of the stride and not of 4 * width.
      const guchar* row = data + static_cast<size_t>(y) * stride;
      for (int x = 0; x < width; ++x) {
        const guchar* rgba = row + 4 * x;
        // Alpha moves to the front: a pixel stored as R=10, G=20, B=30, A=255 is written as 255,
        // 10, 20, 30. Writing single bytes gives the same order on any machine.
        for (int channel : {3, 0, 1, 2}) argb.push_back(static_cast<char>(rgba[channel]));
      }
    }
    // The array copies the bytes, so `argb` may go at the end of the block.
    g_variant_builder_add(&list, "(ii@ay)", width, height,
                          g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1));
    g_object_unref(straight);
  }
  return g_variant_builder_end(&list);
}

}  // namespace

GtkStatusItem::GtkStatusItem(GDBusConnection* bus, int number, const TrayLook& look, Events events)
    : m_bus(bus), m_number(number), m_look(look), m_events(std::move(events)) {
  // In process 4321 the second item is named "org.kde.StatusNotifierItem-4321-2" and lies at
  // /StatusNotifierItem2; the first one lies at the bare path, where watchers look for a named
  // item.
  m_name = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(number);
  m_path = number == 1 ? "/StatusNotifierItem" : "/StatusNotifierItem" + std::to_string(number);
  static const GDBusInterfaceVTable vtable{OnMethodCall, OnGetProperty, nullptr, {}};
  GError* error = nullptr;
  // Each registration gets a Ref of its own, because GDBus frees the one it holds, through
  // FreeRef, when it is done with it.
  m_object = g_dbus_connection_register_object(m_bus, m_path.c_str(), ItemInterface(), &vtable, NewRef(), FreeRef,
                                               &error);
  // No menu is made and no name requested here, so the destructor has nothing to undo; Exported()
  // tells GtkTray to drop the item.
  if (m_object == 0) {
    g_message("notification area: cannot export %s (%s)", m_path.c_str(), error->message);
    g_error_free(error);
    return;
  }
  // Exported before the name is: a watcher reads Menu at once.
  m_menu = std::make_unique<GtkTrayMenu>(m_bus, m_path + "/Menu", m_events.menuWanted);
  if (!m_menu->Exported()) m_menu.reset();
  // Without a queue, a name that is already taken is reported through OnNameLost at once, and
  // Register can go on with the path instead of waiting for the name's owner to leave.
  m_owning = g_bus_own_name_on_connection(m_bus, m_name.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, OnNameAcquired,
                                          OnNameLost, NewRef(), FreeRef);
}

GtkStatusItem::~GtkStatusItem() {
  if (m_owning != 0) g_bus_unown_name(m_owning);
  if (m_object != 0) g_dbus_connection_unregister_object(m_bus, m_object);
}

// The weak pointer is tested first, because `item` dangles once the item is gone. m_alive expires
// with the item, as nothing else holds it strongly for longer than a copy in passing.
GtkStatusItem* GtkStatusItem::Live(gpointer data) {
  auto* ref = static_cast<Ref*>(data);
  return ref->alive.expired() ? nullptr : ref->item;
}

void GtkStatusItem::FreeRef(gpointer ref) { delete static_cast<Ref*>(ref); }

// ---- The watcher and the name ----

void GtkStatusItem::WatcherAppeared() {
  // Set even while the name is pending: Register then does nothing, and the name's callback calls
  // it again.
  m_watcher = true;
  Register();
}

void GtkStatusItem::Register() {
  // Pending means the bus has not answered about the name yet. Registering now would offer the
  // path for an item that may own its name a moment later.
  if (!m_watcher || m_object == 0 || m_nameState == NameState::Pending) return;
  // Watchers look for a named item at /StatusNotifierItem; any other item
  // (a second icon, or a name someone else holds) is offered by its path on
  // our connection.
  bool byName = m_nameState == NameState::Owned && m_number == 1;
  const std::string& service = byName ? m_name : m_path;
  // The call does not wait for the reply, and OnRegistered gets no item, so a reply that comes
  // after the item is gone does no harm.
  g_dbus_connection_call(m_bus, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", service.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                         OnRegistered, nullptr);
}

void GtkStatusItem::OnRegistered(GObject* bus, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (reply != nullptr) g_variant_unref(reply);
  if (error != nullptr) {
    g_message("notification area: the watcher refused the icon (%s)", error->message);
    g_error_free(error);
  }
}

void GtkStatusItem::OnNameAcquired(GDBusConnection*, const gchar*, gpointer ref) {
  if (GtkStatusItem* item = Live(ref)) {
    item->m_nameState = NameState::Owned;
    item->Register();
  }
}

// A name lost while Pending was never ours, and the watcher still waits for an offer. One lost
// after being Owned has been offered already, so only the state changes, and the next watcher gets
// the path.
void GtkStatusItem::OnNameLost(GDBusConnection*, const gchar*, gpointer ref) {
  GtkStatusItem* item = Live(ref);
  if (item == nullptr || item->m_nameState == NameState::Lost) return;
  bool wasOwned = item->m_nameState == NameState::Owned;
  item->m_nameState = NameState::Lost;
  if (!wasOwned) item->Register();  // taken by someone else: offer the path
}

// ---- The object ----

void GtkStatusItem::OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                 GVariant*, GDBusMethodInvocation* invocation, gpointer ref) {
  GtkStatusItem* item = Live(ref);
  // GDBus may deliver a call after the item is gone. The caller still needs an answer, and each
  // way through this method gives exactly one, which uses up the invocation.
  if (item == nullptr) {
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
  // SecondaryActivate and Scroll have been answered like the others and cause no event.
  if (contextMenu) item->m_events.clicked(TrayEvent::RightDown);
  else if (g_strcmp0(method, "Activate") == 0) item->m_events.clicked(TrayEvent::LeftDouble);
}

GVariant* GtkStatusItem::OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                       GError** error, gpointer ref) {
  const GtkStatusItem* item = Live(ref);
  GVariant* value = item != nullptr ? item->Property(name) : nullptr;
  // GDBus expects an error whenever no value is returned, so an item that is gone and an unknown
  // name are both reported this way.
  if (value == nullptr) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
  return value;
}

// m_look refers to the look GtkTray keeps and updates, so a request sees the current tip and
// picture without anything being copied here. The values are returned floating, and GDBus takes
// them over.
GVariant* GtkStatusItem::Property(const char* name) const {
  std::string tip = Utf8(m_look.tip);
  if (g_strcmp0(name, "Category") == 0) return g_variant_new_string("ApplicationStatus");
  if (g_strcmp0(name, "Id") == 0) return g_variant_new_string(kItemId);
  if (g_strcmp0(name, "Title") == 0) return g_variant_new_string(tip.c_str());
  if (g_strcmp0(name, "Status") == 0) return g_variant_new_string("Active");
  if (g_strcmp0(name, "IconName") == 0) return g_variant_new_string("");
  if (g_strcmp0(name, "IconPixmap") == 0) return Pixmaps(m_look.icon);
  if (g_strcmp0(name, "ToolTip") == 0) {
    GVariant* noIcon = g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
    return g_variant_new("(s@a(iiay)ss)", "", noIcon, tip.c_str(), "");
  }
  // False tells the panel that a plain click should call Activate instead of opening the menu.
  if (g_strcmp0(name, "ItemIsMenu") == 0) return g_variant_new_boolean(FALSE);
  if (g_strcmp0(name, "Menu") == 0) return g_variant_new_object_path(m_menu ? m_menu->Path().c_str() : kNoMenu);
  return nullptr;
}

// The signals carry no values: hosts answer them by reading the properties again, so the new look
// must be in place before this is called, as it is in GtkTray::Update. The tip feeds both Title
// and ToolTip and needs two signals.
void GtkStatusItem::LookChanged(bool tip, bool icon) const {
  if (tip) {
    Emit("NewTitle");
    Emit("NewToolTip");
  }
  if (icon) Emit("NewIcon");
}

void GtkStatusItem::Emit(const char* signal) const {
  if (m_object == 0) return;
  // With no destination named, the signal goes to every listener on the bus that subscribed to it.
  g_dbus_connection_emit_signal(m_bus, nullptr, m_path.c_str(), kItemInterface, signal, nullptr, nullptr);
}

}  // namespace zhost
