#include "GtkActivation.h"

#include "AppFolders.h"

namespace zhost {

namespace {

constexpr const char* kPath = "/com/tolvo/Zimbrel";  // the id as a path, as the interface wants it
constexpr const char* kInterface = "org.freedesktop.Application";
// How long a second start waits for the running copy to answer.
constexpr int kHandOverMs = 5000;

constexpr const char* kApplicationXml =
    "<node><interface name='org.freedesktop.Application'>"
    "<method name='Activate'><arg name='platform_data' type='a{sv}' direction='in'/></method>"
    "</interface></node>";

GDBusInterfaceInfo* ApplicationInterface() {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kApplicationXml, nullptr);
  return node != nullptr ? g_dbus_node_info_lookup_interface(node, kInterface) : nullptr;
}

}  // namespace

GtkActivation::GtkActivation(GtkSessionBus& bus, Activated activated)
    : m_bus(bus), m_activated(std::move(activated)) {}

GtkActivation::~GtkActivation() {
  m_bus.Forget(this);
  Release();
}

void GtkActivation::Offer(bool offered) {
  if (offered == m_offered) return;
  m_offered = offered;
  if (!offered) {
    Release();
  } else if (m_bus.Connection() != nullptr) {
    Own();
  } else if (!m_connecting) {
    m_connecting = true;
    m_bus.Connect(this, [this](GDBusConnection* bus) {
      m_connecting = false;
      if (bus != nullptr && m_offered) Own();
    });
  }
}

void GtkActivation::Own() {
  static const GDBusInterfaceVTable vtable{OnMethodCall, nullptr, nullptr, {}};
  GError* error = nullptr;
  m_object = g_dbus_connection_register_object(m_bus.Connection(), kPath, ApplicationInterface(), &vtable, this,
                                               nullptr, &error);
  if (m_object == 0) {
    g_message("activation: cannot export %s (%s)", kPath, error->message);
    g_error_free(error);
    return;
  }
  // Queued: a copy that holds the name now passes it on when it lets go.
  m_owning = g_bus_own_name_on_connection(m_bus.Connection(), kAppId, G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                                          nullptr, nullptr);
}

void GtkActivation::Release() {
  if (m_owning != 0) g_bus_unown_name(m_owning);
  if (m_object != 0) g_dbus_connection_unregister_object(m_bus.Connection(), m_object);
  m_owning = 0;
  m_object = 0;
}

void GtkActivation::OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                 GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<GtkActivation*>(data);
  if (g_strcmp0(method, "Activate") != 0) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no %s", method);
    return;
  }
  GVariant* platform = g_variant_get_child_value(params, 0);
  const gchar* id = nullptr;
  if (!g_variant_lookup(platform, "activation-token", "&s", &id))
    g_variant_lookup(platform, "desktop-startup-id", "&s", &id);
  std::string startupId = id != nullptr ? id : "";
  g_variant_unref(platform);
  // Answered first: the second start need not wait for the window.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  self->m_activated(startupId);
}

bool GtkActivation::HandOver() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    g_error_free(error);
    return false;  // no bus, so no copy to ask: start
  }
  GVariantBuilder platform;
  g_variant_builder_init(&platform, G_VARIANT_TYPE_VARDICT);
  // Where the desktop launched this start with an id, the window that comes
  // back ends its launch feedback and may take the focus.
  if (const gchar* token = g_getenv("XDG_ACTIVATION_TOKEN"))
    g_variant_builder_add(&platform, "{sv}", "activation-token", g_variant_new_string(token));
  if (const gchar* startup = g_getenv("DESKTOP_STARTUP_ID"))
    g_variant_builder_add(&platform, "{sv}", "desktop-startup-id", g_variant_new_string(startup));
  GVariant* reply = g_dbus_connection_call_sync(bus, kAppId, kPath, kInterface, "Activate",
                                                g_variant_new("(a{sv})", &platform), nullptr,
                                                G_DBUS_CALL_FLAGS_NO_AUTO_START, kHandOverMs, nullptr, &error);
  g_object_unref(bus);
  if (reply != nullptr) {
    g_variant_unref(reply);
    return true;
  }
  // No owner is the usual answer: no window waits to be brought back.
  if (!g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) &&
      !g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
    g_message("activation: the running copy did not answer (%s)", error->message);
  g_error_free(error);
  return false;
}

}  // namespace zhost
