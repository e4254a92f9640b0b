// A small StatusNotifierWatcher and item client on the session bus, for the
// end-to-end test of the notification-area icon. One line per event on
// standard output.
//
//   sni_watcher watch                       owns the watcher name; prints
//                                           "ready", "registered NAME PATH"
//                                           and "gone NAME" when it leaves
//   sni_watcher show NAME PATH              prints the item's properties,
//                                           one "Key=value" a line
//   sni_watcher call NAME PATH METHOD X Y   calls Activate, ContextMenu ...
//   sni_watcher menu NAME PATH              reads the item's D-Bus menu as a
//                                           panel does before it shows it:
//                                           "menu=PATH", its properties, then
//                                           AboutToShow and GetLayout of the
//                                           root: "revision=N" and a line
//                                           "entry ID LABEL" (or "separator
//                                           ID") for each of its entries
//   sni_watcher menucall NAME MENU METHOD ARGS [MS]
//                                           calls a method of the menu at the
//                                           path MENU with ARGS, a GVariant
//                                           tuple in text form, waiting MS
//                                           milliseconds for the answer (5000);
//                                           prints "reply=..." or
//                                           "error=NAME ..." (NAME "?" when
//                                           none came in time)
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kItem = "org.kde.StatusNotifierItem";
constexpr const char* kMenu = "com.canonical.dbusmenu";

// GDBus checks incoming calls against this description before OnWatcherCall runs, so the handler
// can unpack "(s)" without a check of its own. The property types here must match what
// OnWatcherProperty returns.
constexpr const char* kWatcherXml =
    "<node><interface name='org.kde.StatusNotifierWatcher'>"
    "<method name='RegisterStatusNotifierItem'><arg name='service' type='s' direction='in'/></method>"
    "<method name='RegisterStatusNotifierHost'><arg name='service' type='s' direction='in'/></method>"
    "<property name='RegisteredStatusNotifierItems' type='as' access='read'/>"
    "<property name='IsStatusNotifierHostRegistered' type='b' access='read'/>"
    "<property name='ProtocolVersion' type='i' access='read'/>"
    "<signal name='StatusNotifierItemRegistered'><arg type='s'/></signal>"
    "<signal name='StatusNotifierItemUnregistered'><arg type='s'/></signal>"
    "<signal name='StatusNotifierHostRegistered'/>"
    "</interface></node>";

// Being a set, it also tells OnWatcherCall whether a registration is a repeat.
std::set<std::string> g_items;  // "NAME PATH" of the registered items

// Standard output to a pipe is fully buffered, so without the flush a waiting test would not see
// an event when it happens.
void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Runs when the watched name loses its owner, and also if it had none when the watch began. The
// printed line has the bus name alone, while the signal carries the whole "NAME PATH" entry.
void OnItemVanished(GDBusConnection* bus, const gchar* name, gpointer data) {
  auto* entry = static_cast<std::string*>(data);
  Say("gone " + std::string(name));
  g_dbus_connection_emit_signal(bus, nullptr, "/StatusNotifierWatcher", kWatcher, "StatusNotifierItemUnregistered",
                                g_variant_new("(s)", entry->c_str()), nullptr);
  g_items.erase(*entry);
}

// The entry is made with new in OnWatcherCall, so it needs delete rather than g_free; GLib calls
// this when the watch is dropped.
void FreeEntry(gpointer data) { delete static_cast<std::string*>(data); }

void OnWatcherCall(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                   GVariant* params, GDBusMethodInvocation* invocation, gpointer) {
  const gchar* service = nullptr;
  // "&s" borrows the text from params instead of copying it; the strings built below hold their
  // own copies.
  g_variant_get(params, "(&s)", &service);
  if (std::strcmp(method, "RegisterStatusNotifierItem") == 0) {
    // A path stands for an object of the caller's own connection.
    std::string name = service[0] == '/' ? sender : service;
    // From the caller ":1.42", the service "/app/Item" gives the entry ":1.42 /app/Item", while
    // the service ":1.42" gives ":1.42 /StatusNotifierItem".
    std::string path = service[0] == '/' ? service : "/StatusNotifierItem";
    std::string entry = name + " " + path;
    // Answered before the test for a repeat, so a caller that registers again still gets its
    // reply. This call uses up the invocation, which must not be touched afterwards.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // A repeated entry adds no second line, signal or watch.
    if (!g_items.insert(entry).second) return;
    Say("registered " + entry);
    g_dbus_connection_emit_signal(bus, nullptr, "/StatusNotifierWatcher", kWatcher, "StatusNotifierItemRegistered",
                                  g_variant_new("(s)", entry.c_str()), nullptr);
    // The watch outlives this call, so it gets its own heap copy of the entry instead of a pointer
    // to the local one.
    g_bus_watch_name_on_connection(bus, name.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr, OnItemVanished,
                                   new std::string(entry), FreeEntry);
    return;
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);  // a host registers: nothing to keep
}

// Reports a host even before any has registered. Whatever is not one of the two names tested is
// the item list, so a new property in the XML needs its own test here.
GVariant* OnWatcherProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
                            gpointer) {
  if (std::strcmp(name, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (std::strcmp(name, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  GVariantBuilder list;
  // Fixing the type first keeps the result a valid empty "as" when no item is registered.
  g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
  for (const std::string& item : g_items) g_variant_builder_add(&list, "s", item.c_str());
  return g_variant_builder_end(&list);
}

// Runs once the name is owned. Watch has exported the object by then, so a test that waits for
// "ready" can register at once.
void OnWatcherName(GDBusConnection*, const gchar*, gpointer) { Say("ready"); }

// Also runs if the name could not be had in the first place. Quitting the loop is what lets Watch
// return.
void OnWatcherNameLost(GDBusConnection*, const gchar*, gpointer loop) {
  Say("lost the watcher name");
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
}

int Watch(GDBusConnection* bus) {
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kWatcherXml, nullptr);
  // There is no setter because each property in the XML is read-only.
  static const GDBusInterfaceVTable vtable{OnWatcherCall, OnWatcherProperty, nullptr, {}};
  GError* error = nullptr;
  if (g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", node->interfaces[0], &vtable, nullptr, nullptr,
                                        &error) == 0) {
    Say(std::string("cannot export the watcher: ") + error->message);
    return 1;
  }
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // Without queueing, a name already held by another watcher is reported as lost at once, instead
  // of leaving this one waiting silently behind it.
  g_bus_own_name_on_connection(bus, kWatcher, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, OnWatcherName, OnWatcherNameLost,
                               loop, nullptr);
  g_main_loop_run(loop);
  // Reached only after OnWatcherNameLost, hence the failure status; a normal run lasts until the
  // process is ended from outside.
  return 1;
}

// The bytes ff 0a become "ff0a". An empty array gives n = 0, so data is not read and the result is
// empty.
std::string Hex(GVariant* bytes) {
  gsize n = 0;
  auto* data = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &n, 1));
  std::string out;
  char two[3];
  for (gsize i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", data[i]);
    out += two;
  }
  return out;
}

// "W H HEX" for each picture of an a(iiay), separated by ";".
std::string Pixmaps(GVariant* list) {
  std::string out;
  for (gsize i = 0; i < g_variant_n_children(list); ++i) {
    GVariant* entry = g_variant_get_child_value(list, i);
    gint32 w = 0, h = 0;
    GVariant* bytes = nullptr;
    // "@ay" hands out a new reference to the byte array, and the child is a reference too, so both
    // are released in each round. A 1 x 1 picture with the bytes ff 00 00 80 gives "1 1 ff000080".
    g_variant_get(entry, "(ii@ay)", &w, &h, &bytes);
    if (!out.empty()) out += ";";
    out += std::to_string(w) + " " + std::to_string(h) + " " + Hex(bytes);
    g_variant_unref(bytes);
    g_variant_unref(entry);
  }
  return out;
}

int Show(GDBusConnection* bus, const char* name, const char* path) {
  GError* error = nullptr;
  // The expected type turns a reply of any other shape into an error, so child 0 below is known to
  // be the dictionary.
  GVariant* reply = g_dbus_connection_call_sync(bus, name, path, "org.freedesktop.DBus.Properties", "GetAll",
                                                g_variant_new("(s)", kItem), G_VARIANT_TYPE("(a{sv})"),
                                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  if (reply == nullptr) {
    Say(std::string("error=") + error->message);
    return 1;
  }
  GVariant* all = g_variant_get_child_value(reply, 0);
  GVariantIter it;
  g_variant_iter_init(&it, all);
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  // The key is borrowed from the dictionary, but the value is a new reference that each round must
  // release.
  while (g_variant_iter_next(&it, "{&sv}", &key, &value)) {
    std::string k = key;
    if (k == "IconPixmap") {
      Say(k + "=" + Pixmaps(value));
    } else if (k == "ToolTip" && g_variant_is_of_type(value, G_VARIANT_TYPE("(sa(iiay)ss)"))) {
      const gchar *icon = nullptr, *title = nullptr, *text = nullptr;
      GVariant* pictures = nullptr;
      // The format must cover the whole tuple, though only title and text are printed. The three
      // strings point into value, and only the pictures need releasing.
      g_variant_get(value, "(&s@a(iiay)&s&s)", &icon, &pictures, &title, &text);
      Say("ToolTip.title=" + std::string(title));
      Say("ToolTip.text=" + std::string(text));
      g_variant_unref(pictures);
    } else if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
               g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)) {
      // Printed bare; g_variant_print would put quotes round the text.
      Say(k + "=" + g_variant_get_string(value, nullptr));
    } else {
      // Without type annotations, an int32 5 and a uint32 5 both print as "5".
      gchar* text = g_variant_print(value, FALSE);
      Say(k + "=" + text);
      g_free(text);
    }
    g_variant_unref(value);
  }
  g_variant_unref(all);
  g_variant_unref(reply);
  return 0;
}

// The arguments go out as "(ii)" whatever the method, so only methods that take two int32 values
// fit. Success prints nothing and shows in the exit status alone.
int Call(GDBusConnection* bus, const char* name, const char* path, const char* method, int x, int y) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, name, path, kItem, method, g_variant_new("(ii)", x, y), nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  if (reply == nullptr) {
    Say(std::string("error=") + error->message);
    return 1;
  }
  g_variant_unref(reply);
  return 0;
}

// A method of the D-Bus menu; prints its error.
GVariant* MenuCall(GDBusConnection* bus, const char* name, const char* path, const char* method, GVariant* args,
                   int timeout = 5000) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, name, path, kMenu, method, args, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                timeout, nullptr, &error);
  if (reply == nullptr) {
    // The name is read before the strip, because for an error GLib has no mapping for it stands
    // only in the message prefix that the strip removes. A local failure such as a timeout has no
    // remote name and prints "?".
    gchar* remote = g_dbus_error_get_remote_error(error);
    g_dbus_error_strip_remote_error(error);
    Say(std::string("error=") + (remote != nullptr ? remote : "?") + " " + error->message);
    g_free(remote);
    g_error_free(error);
  }
  // The caller must release a non-null reply; null means the error line is already out.
  return reply;
}

// Any failure gives null and prints nothing, leaving the caller to decide whether that matters.
// The value is taken out of its "(v)" wrapper with a reference of its own, so it outlives the
// reply and the caller releases it.
GVariant* Get(GDBusConnection* bus, const char* name, const char* path, const char* interface, const char* property) {
  GVariant* reply = g_dbus_connection_call_sync(bus, name, path, "org.freedesktop.DBus.Properties", "Get",
                                                g_variant_new("(ss)", interface, property), G_VARIANT_TYPE("(v)"),
                                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (reply == nullptr) return nullptr;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  return value;
}

int Menu(GDBusConnection* bus, const char* name, const char* item) {
  GVariant* path = Get(bus, name, item, kItem, "Menu");
  if (path == nullptr || !g_variant_is_of_type(path, G_VARIANT_TYPE_OBJECT_PATH)) {
    Say("error=the item has no Menu");
    return 1;
  }
  // Copied because the text belongs to path, which is released next.
  std::string menu = g_variant_get_string(path, nullptr);
  g_variant_unref(path);
  Say("menu=" + menu);
  for (const char* property : {"Version", "TextDirection", "Status"}) {
    GVariant* value = Get(bus, name, menu.c_str(), kMenu, property);
    // A property that cannot be read is shown as "(none)" and does not end the run. g_strdup makes
    // that text a heap string too, so one g_free serves both cases. Annotated output keeps the
    // type, as in "uint32 3".
    gchar* text = value != nullptr ? g_variant_print(value, TRUE) : g_strdup("(none)");
    Say(std::string(property) + "=" + text);
    g_free(text);
    if (value != nullptr) g_variant_unref(value);
  }
  // Comes before GetLayout because a program may fill its menu in answer to it. The returned flag
  // is ignored, as the layout is fetched either way.
  GVariant* shown = MenuCall(bus, name, menu.c_str(), "AboutToShow", g_variant_new("(i)", 0));
  if (shown == nullptr) return 1;
  g_variant_unref(shown);
  // Parent 0 is the root, depth -1 asks for all levels, and an empty name list asks for all
  // properties.
  GVariant* reply = MenuCall(bus, name, menu.c_str(), "GetLayout",
                             g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
  if (reply == nullptr) return 1;
  guint32 revision = 0;
  GVariant* children = nullptr;
  // The null pointers skip the root's own id and properties.
  g_variant_get(reply, "(u(ia{sv}@av))", &revision, nullptr, nullptr, &children);
  Say("revision=" + std::to_string(revision));
  for (gsize i = 0; i < g_variant_n_children(children); ++i) {
    // Each child is wrapped in a variant of its own, which has to be opened before its fields can
    // be read. Deeper levels are skipped below, so a submenu shows only as its own entry.
    GVariant* boxed = g_variant_get_child_value(children, i);
    GVariant* child = g_variant_get_variant(boxed);
    gint32 id = 0;
    GVariant* props = nullptr;
    g_variant_get(child, "(i@a{sv}av)", &id, &props, nullptr);
    // A failed lookup leaves these defaults as they are, so an entry without a type counts as
    // standard. Found strings point into props, so they must be printed before it is released.
    const gchar *label = "", *type = "standard";
    g_variant_lookup(props, "label", "&s", &label);
    g_variant_lookup(props, "type", "&s", &type);
    if (std::strcmp(type, "separator") == 0) Say("separator " + std::to_string(id));
    else Say("entry " + std::to_string(id) + " " + label);
    g_variant_unref(props);
    g_variant_unref(child);
    g_variant_unref(boxed);
  }
  g_variant_unref(children);
  g_variant_unref(reply);
  return 0;
}

int MenuCallText(GDBusConnection* bus, const char* name, const char* menu, const char* method, const char* text,
                 int timeout) {
  GError* error = nullptr;
  // With no expected type, the text alone sets the types: in "(5, 'clicked', <0>, uint32 0)" the
  // last value needs its prefix, since a bare 0 is an int32. A tuple of one value needs its comma,
  // as in "(0,)".
  GVariant* args = g_variant_parse(nullptr, text, nullptr, nullptr, &error);
  // Text such as "5" parses without an error but is no tuple, hence the fixed message. Status 2
  // sets bad arguments apart from a failed call, which gives 1.
  if (args == nullptr || !g_variant_is_of_type(args, G_VARIANT_TYPE_TUPLE)) {
    Say(std::string("bad arguments: ") + (error != nullptr ? error->message : "not a tuple"));
    return 2;
  }
  GVariant* reply = MenuCall(bus, name, menu, method, args, timeout);
  if (reply == nullptr) return 1;
  gchar* printed = g_variant_print(reply, TRUE);
  Say(std::string("reply=") + printed);
  g_free(printed);
  g_variant_unref(reply);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  // The exact counts guarantee that the argv elements used below exist.
  if (!(mode == "watch" && argc == 2) && !((mode == "show" || mode == "menu") && argc == 4) &&
      !(mode == "call" && argc == 7) && !(mode == "menucall" && (argc == 6 || argc == 7))) {
    std::fprintf(stderr,
                 "usage: %s watch | show NAME PATH | call NAME PATH METHOD X Y | menu NAME PATH"
                 " | menucall NAME MENU METHOD ARGS [MS]\n",
                 argv[0]);
    return 2;
  }
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::fprintf(stderr, "no session bus: %s\n", error->message);
    return 1;
  }
  if (mode == "watch") return Watch(bus);
  if (mode == "show") return Show(bus, argv[2], argv[3]);
  if (mode == "menu") return Menu(bus, argv[2], argv[3]);
  if (mode == "menucall")
    return MenuCallText(bus, argv[2], argv[3], argv[4], argv[5], argc == 7 ? std::atoi(argv[6]) : 5000);
  // Only "call" is left here. atoi turns text that is not a number into 0.
  return Call(bus, argv[2], argv[3], argv[4], std::atoi(argv[5]), std::atoi(argv[6]));
}
