// The layer makes its menu only when it hears of a right click, and learns
// the chosen command as the answer of its menu call (Shell::PopupMenu). So
// this menu asks the layer (a right click) each time it needs the layer's
// menu: for the entries, before any are known; when a panel is about to
// show the menu (AboutToShow on the root, where entries may change); and for
// the command of a clicked entry. Serve gets the layer's menu call that
// follows an ask and answers it at once, with the clicked entry's command or
// with 0: no call waits for the user. Panels differ in whether they send
// "opened" and "closed" and in whether "closed" comes before "clicked"; none
// of that matters here, and nothing stays open when a panel forgets to
// close.
//
// Entries get ids of their own, new ones whenever the layer's commands
// change (LayoutUpdated), so that a click on an older layout finds no entry
// and is refused. A click is delivered once: one that comes while another
// waits for the layer is the same gesture twice (two events of one group)
// and is dropped. Calls with unknown ids or events are refused and change
// nothing; GDBus itself refuses wrong argument types and unknown methods.
#include "GtkTrayMenu.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "host/Text.h"

namespace zhost {

namespace {

constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

constexpr const char* kMenuXml =
    "<node><interface name='com.canonical.dbusmenu'>"
    "<property name='Version' type='u' access='read'/>"
    "<property name='TextDirection' type='s' access='read'/>"
    "<property name='Status' type='s' access='read'/>"
    "<property name='IconThemePath' type='as' access='read'/>"
    "<method name='GetLayout'><arg name='parentId' type='i' direction='in'/>"
    "<arg name='recursionDepth' type='i' direction='in'/><arg name='propertyNames' type='as' direction='in'/>"
    "<arg name='revision' type='u' direction='out'/><arg name='layout' type='(ia{sv}av)' direction='out'/></method>"
    "<method name='GetGroupProperties'><arg name='ids' type='ai' direction='in'/>"
    "<arg name='propertyNames' type='as' direction='in'/>"
    "<arg name='properties' type='a(ia{sv})' direction='out'/></method>"
    "<method name='GetProperty'><arg name='id' type='i' direction='in'/><arg name='name' type='s' direction='in'/>"
    "<arg name='value' type='v' direction='out'/></method>"
    "<method name='Event'><arg name='id' type='i' direction='in'/><arg name='eventId' type='s' direction='in'/>"
    "<arg name='data' type='v' direction='in'/><arg name='timestamp' type='u' direction='in'/></method>"
    "<method name='EventGroup'><arg name='events' type='a(isvu)' direction='in'/>"
    "<arg name='idErrors' type='ai' direction='out'/></method>"
    "<method name='AboutToShow'><arg name='id' type='i' direction='in'/>"
    "<arg name='needUpdate' type='b' direction='out'/></method>"
    "<method name='AboutToShowGroup'><arg name='ids' type='ai' direction='in'/>"
    "<arg name='updatesNeeded' type='ai' direction='out'/><arg name='idErrors' type='ai' direction='out'/></method>"
    "<signal name='ItemsPropertiesUpdated'><arg name='updatedProps' type='a(ia{sv})'/>"
    "<arg name='removedProps' type='a(ias)'/></signal>"
    "<signal name='LayoutUpdated'><arg name='revision' type='u'/><arg name='parent' type='i'/></signal>"
    "<signal name='ItemActivationRequested'><arg name='id' type='i'/><arg name='timestamp' type='u'/></signal>"
    "</interface></node>";

GDBusInterfaceInfo* MenuInterface() {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kMenuXml, nullptr);
  return node != nullptr ? g_dbus_node_info_lookup_interface(node, kMenuInterface) : nullptr;
}

// The events of the protocol, and vendors' own ("x-vendor-...").
bool IsEvent(const char* event) {
  for (const char* known : {"clicked", "hovered", "opened", "closed"})
    if (std::strcmp(event, known) == 0) return true;
  return g_str_has_prefix(event, "x-");
}

// "_" marks a mnemonic in the protocol's labels: a real one is doubled.
std::string Label(const std::u16string& text) {
  std::string label;
  for (char c : Utf8(text)) {
    label.push_back(c);
    if (c == '_') label.push_back('_');
  }
  return label;
}

void Refuse(GDBusMethodInvocation* call, const std::string& why) {
  g_dbus_method_invocation_return_error(call, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "%s", why.c_str());
}

std::string NoItem(gint32 id) { return "no menu item " + std::to_string(id); }

std::vector<gint32> Ids(GVariant* list) {
  gsize n = 0;
  auto* ids = static_cast<const gint32*>(g_variant_get_fixed_array(list, &n, sizeof(gint32)));
  return std::vector<gint32>(ids, ids + n);
}

}  // namespace

GtkTrayMenu::GtkTrayMenu(GDBusConnection* bus, std::string path, Ask ask)
    : m_bus(G_DBUS_CONNECTION(g_object_ref(bus))), m_path(std::move(path)), m_ask(std::move(ask)) {
  static const GDBusInterfaceVTable vtable{OnMethodCall, OnGetProperty, nullptr, {}};
  GError* error = nullptr;
  // GDBus drops calls that were still queued when the object is unregistered
  // (the destructor), so `this` is never reached after it went.
  m_object = g_dbus_connection_register_object(m_bus, m_path.c_str(), MenuInterface(), &vtable, this, nullptr, &error);
  if (m_object == 0) {
    g_message("notification area: cannot export the menu at %s (%s)", m_path.c_str(), error->message);
    g_error_free(error);
  }
}

GtkTrayMenu::~GtkTrayMenu() {
  if (m_object != 0) g_dbus_connection_unregister_object(m_bus, m_object);
  for (const Waiting& waiting : m_waiting)
    g_dbus_method_invocation_return_error(waiting.call, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT, "the menu went");
  g_object_unref(m_bus);
}

const GtkTrayMenu::Entry* GtkTrayMenu::Find(gint32 id) const {
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry& entry) { return entry.id == id; });
  return it == m_entries.end() ? nullptr : &*it;
}

void GtkTrayMenu::OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                               GDBusMethodInvocation* invocation, gpointer self) {
  auto* menu = static_cast<GtkTrayMenu*>(self);
  menu->Handle(invocation, menu->m_revision, true);
}

GVariant* GtkTrayMenu::OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                     GError** error, gpointer) {
  if (std::strcmp(name, "Version") == 0) return g_variant_new_uint32(3);
  if (std::strcmp(name, "TextDirection") == 0) return g_variant_new_string("ltr");
  if (std::strcmp(name, "Status") == 0) return g_variant_new_string("normal");
  if (std::strcmp(name, "IconThemePath") == 0) return g_variant_new_strv(nullptr, 0);
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
  return nullptr;
}

// One handler per method, named after it. `revision` is the layout's when
// the call came; `arrived`: the call is new, false when it waited for the
// layer's entries, which it now gets.
const GtkTrayMenu::Handler* GtkTrayMenu::HandlerOf(const std::string& method) {
  static const std::pair<const char*, Handler> kHandlers[] = {
      {"Event", &GtkTrayMenu::Event},
      {"EventGroup", &GtkTrayMenu::EventGroup},
      {"GetLayout", &GtkTrayMenu::GetLayout},
      {"GetGroupProperties", &GtkTrayMenu::GetGroupProperties},
      {"GetProperty", &GtkTrayMenu::GetProperty},
      {"AboutToShow", &GtkTrayMenu::AboutToShow},
      {"AboutToShowGroup", &GtkTrayMenu::AboutToShowGroup},
  };
  for (const auto& [name, handler] : kHandlers)
    if (method == name) return &handler;
  return nullptr;
}

void GtkTrayMenu::Handle(GDBusMethodInvocation* call, guint32 revision, bool arrived) {
  const std::string method = g_dbus_method_invocation_get_method_name(call);
  const Handler* handler = HandlerOf(method);
  if (handler == nullptr)
    return g_dbus_method_invocation_return_error(call, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s",
                                                 method.c_str());
  (this->**handler)(call, g_dbus_method_invocation_get_parameters(call), revision, arrived);
}

void GtkTrayMenu::Event(GDBusMethodInvocation* call, GVariant* params, guint32, bool) {
  gint32 id = 0;
  const gchar* event = nullptr;
  g_variant_get_child(params, 0, "i", &id);
  g_variant_get_child(params, 1, "&s", &event);
  if (!IsEvent(event)) return Refuse(call, std::string("no event ") + event);
  if (!Known(id)) return Refuse(call, NoItem(id));
  g_dbus_method_invocation_return_value(call, nullptr);
  if (std::strcmp(event, "clicked") == 0) Choose(id);
}

void GtkTrayMenu::EventGroup(GDBusMethodInvocation* call, GVariant* params, guint32, bool) {
  GVariant* events = g_variant_get_child_value(params, 0);
  GVariantBuilder errors;
  g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
  std::vector<gint32> clicked;
  gsize n = g_variant_n_children(events), refused = 0;
  for (gsize i = 0; i < n; ++i) {
    gint32 id = 0;
    const gchar* event = nullptr;
    g_variant_get_child(events, i, "(i&svu)", &id, &event, nullptr, nullptr);
    if (!IsEvent(event) || !Known(id)) {
      g_variant_builder_add(&errors, "i", id);
      ++refused;
    } else if (std::strcmp(event, "clicked") == 0) {
      clicked.push_back(id);
    }
  }
  g_variant_unref(events);
  // The protocol's rule: an error when not one of the events was taken.
  if (n > 0 && refused == n) {
    g_variant_builder_clear(&errors);
    return Refuse(call, "no event of the group names a menu item");
  }
  g_dbus_method_invocation_return_value(call, g_variant_new("(ai)", &errors));
  for (gint32 id : clicked) Choose(id);
}

void GtkTrayMenu::GetLayout(GDBusMethodInvocation* call, GVariant* params, guint32 revision, bool) {
  gint32 parent = 0, depth = 0;
  g_variant_get_child(params, 0, "i", &parent);
  g_variant_get_child(params, 1, "i", &depth);
  if (depth < -1) return Refuse(call, "recursionDepth below -1");
  if (!Known(parent)) return Refuse(call, NoItem(parent));
  if (Wait(call, revision, false)) return;
  GVariant* names = g_variant_get_child_value(params, 2);
  g_dbus_method_invocation_return_value(call, g_variant_new("(u@(ia{sv}av))", m_revision,
                                                            Layout(parent, depth, names)));
  g_variant_unref(names);
}

void GtkTrayMenu::GetGroupProperties(GDBusMethodInvocation* call, GVariant* params, guint32 revision, bool) {
  if (Wait(call, revision, false)) return;
  GVariant* idList = g_variant_get_child_value(params, 0);
  GVariant* names = g_variant_get_child_value(params, 1);
  std::vector<gint32> ids = Ids(idList);
  if (ids.empty()) {  // all of them
    ids.push_back(0);
    for (const Entry& entry : m_entries) ids.push_back(entry.id);
  }
  GVariantBuilder found;
  g_variant_builder_init(&found, G_VARIANT_TYPE("a(ia{sv})"));
  for (gint32 id : ids)  // unknown ones are left out, as the protocol says
    if (Known(id)) g_variant_builder_add(&found, "(i@a{sv})", id, Properties(id, names));
  g_variant_unref(idList);
  g_variant_unref(names);
  g_dbus_method_invocation_return_value(call, g_variant_new("(a(ia{sv}))", &found));
}

void GtkTrayMenu::GetProperty(GDBusMethodInvocation* call, GVariant* params, guint32 revision, bool) {
  gint32 id = 0;
  const gchar* name = nullptr;
  g_variant_get(params, "(i&s)", &id, &name);
  if (!Known(id)) return Refuse(call, NoItem(id));
  if (Wait(call, revision, false)) return;
  GVariant* all = g_variant_ref_sink(Properties(id, nullptr));
  GVariant* value = g_variant_lookup_value(all, name, nullptr);
  g_variant_unref(all);
  if (value == nullptr) return Refuse(call, NoItem(id) + " with the property " + name);
  g_dbus_method_invocation_return_value(call, g_variant_new("(v)", value));
  g_variant_unref(value);
}

void GtkTrayMenu::AboutToShow(GDBusMethodInvocation* call, GVariant* params, guint32 revision, bool arrived) {
  gint32 id = 0;
  g_variant_get(params, "(i)", &id);
  if (!Known(id)) return Refuse(call, NoItem(id));
  // Only the root has entries that may change.
  if (id == 0 && Wait(call, revision, arrived)) return;
  g_dbus_method_invocation_return_value(call, g_variant_new("(b)", id == 0 && m_revision != revision));
}

void GtkTrayMenu::AboutToShowGroup(GDBusMethodInvocation* call, GVariant* params, guint32 revision, bool arrived) {
  GVariant* idList = g_variant_get_child_value(params, 0);
  std::vector<gint32> ids = Ids(idList);
  g_variant_unref(idList);
  if (!ids.empty() && std::none_of(ids.begin(), ids.end(), [this](gint32 id) { return Known(id); }))
    return Refuse(call, "no id of the group names a menu item");
  bool root = std::find(ids.begin(), ids.end(), 0) != ids.end();
  if (root && Wait(call, revision, arrived)) return;
  GVariantBuilder updates, errors;
  g_variant_builder_init(&updates, G_VARIANT_TYPE("ai"));
  g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
  if (root && m_revision != revision) g_variant_builder_add(&updates, "i", 0);
  for (gint32 id : ids)
    if (!Known(id)) g_variant_builder_add(&errors, "i", id);
  g_dbus_method_invocation_return_value(call, g_variant_new("(aiai)", &updates, &errors));
}

// `refresh`: the layer is asked even when its entries are known.
bool GtkTrayMenu::Wait(GDBusMethodInvocation* call, guint32 revision, bool refresh) {
  if (m_known && !m_asking && !refresh) return false;
  m_waiting.push_back(Waiting{call, revision});
  AskLayer();
  return true;
}

void GtkTrayMenu::AskLayer() {
  if (m_asking) return;
  m_asking = true;
  m_ask();
}

void GtkTrayMenu::Choose(gint32 id) {
  const Entry* entry = Find(id);
  if (entry == nullptr || entry->command == 0 || m_command != 0) return;
  m_command = entry->command;
  AskLayer();
}

unsigned GtkTrayMenu::Serve(const std::vector<MenuItem>& items) {
  m_asking = false;
  bool sameCommands = m_known && std::equal(items.begin(), items.end(), m_entries.begin(), m_entries.end(),
                                            [](const MenuItem& item, const Entry& entry) {
                                              return item.command == entry.command;
                                            });
  GVariantBuilder relabelled;
  g_variant_builder_init(&relabelled, G_VARIANT_TYPE("a(ia{sv})"));
  bool anyRelabelled = false;
  std::vector<Entry> entries;
  for (size_t i = 0; i < items.size(); ++i) {
    Entry entry{sameCommands ? m_entries[i].id : m_nextId++, items[i].command, Label(items[i].text)};
    if (sameCommands && entry.command != 0 && entry.label != m_entries[i].label) {
      GVariantBuilder label;
      g_variant_builder_init(&label, G_VARIANT_TYPE("a{sv}"));
      g_variant_builder_add(&label, "{sv}", "label", g_variant_new_string(entry.label.c_str()));
      g_variant_builder_add(&relabelled, "(ia{sv})", entry.id, &label);
      anyRelabelled = true;
    }
    entries.push_back(std::move(entry));
  }
  m_entries = std::move(entries);
  if (!sameCommands) {
    ++m_revision;
    if (m_known)
      g_dbus_connection_emit_signal(m_bus, nullptr, m_path.c_str(), kMenuInterface, "LayoutUpdated",
                                    g_variant_new("(ui)", m_revision, 0), nullptr);
  }
  if (anyRelabelled) {
    g_dbus_connection_emit_signal(m_bus, nullptr, m_path.c_str(), kMenuInterface, "ItemsPropertiesUpdated",
                                  g_variant_new("(a(ia{sv})@a(ias))", &relabelled,
                                                g_variant_new_array(G_VARIANT_TYPE("(ias)"), nullptr, 0)),
                                  nullptr);
  } else {
    g_variant_builder_clear(&relabelled);
  }
  m_known = true;

  unsigned chosen = std::exchange(m_command, 0);
  bool offered = std::any_of(items.begin(), items.end(), [chosen](const MenuItem& item) {
    return item.command == chosen;
  });
  for (const Waiting& waiting : std::exchange(m_waiting, {})) Handle(waiting.call, waiting.revision, false);
  return offered ? chosen : 0;
}

GVariant* GtkTrayMenu::Properties(gint32 id, GVariant* names) const {
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  // An empty list of names asks for every property.
  gsize wantedCount = names != nullptr ? g_variant_n_children(names) : 0;
  const gchar** wanted = wantedCount > 0 ? g_variant_get_strv(names, nullptr) : nullptr;
  auto add = [&](const char* key, GVariant* value) {
    if (wanted == nullptr || g_strv_contains(wanted, key)) g_variant_builder_add(&props, "{sv}", key, value);
    else g_variant_unref(g_variant_ref_sink(value));
  };
  if (id == 0) {
    add("children-display", g_variant_new_string("submenu"));
  } else if (const Entry* entry = Find(id)) {
    if (entry->command == 0) {
      add("type", g_variant_new_string("separator"));
    } else {
      add("label", g_variant_new_string(entry->label.c_str()));
      add("enabled", g_variant_new_boolean(TRUE));
    }
    add("visible", g_variant_new_boolean(TRUE));
  }
  g_free(wanted);
  return g_variant_builder_end(&props);
}

GVariant* GtkTrayMenu::Layout(gint32 id, gint32 depth, GVariant* names) const {
  GVariantBuilder children;
  g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
  if (id == 0 && depth != 0)
    for (const Entry& entry : m_entries)
      g_variant_builder_add(&children, "v", Layout(entry.id, depth < 0 ? -1 : depth - 1, names));
  return g_variant_new("(i@a{sv}av)", id, Properties(id, names), &children);
}

}  // namespace zhost
