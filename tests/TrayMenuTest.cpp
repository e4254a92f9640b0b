// The GTK host's D-Bus menu of the notification-area icon (GtkTrayMenu) on a
// private session bus, with this test as both the panel (a client
// connection) and the layer (which answers each ask with Serve).
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GtkTrayMenu.h"

namespace {

using zhost::GtkTrayMenu;
using zhost::MenuItem;

// Command numbers of the layer. They are not the entry ids the panel sees on the bus, which the
// menu hands out itself, starting at 1.
constexpr unsigned kShow = 1001, kExit = 1002, kAbout = 1003;
// Command 0 with an empty label is a separator. The underscore in the last label is there to test
// its escaping.
const std::vector<MenuItem> kMenu{{kShow, u"显示主窗口"}, {0, u""}, {kExit, u"退出_Q"}};

// The outcome of one asynchronous call, filled in by OnReply. A failed call leaves the value null
// and sets the error text.
struct Reply {
  GVariant* value = nullptr;  // owned
  std::string error;          // the D-Bus error name, empty on success
  bool done = false;
};

// A panel call made with Start reaches the menu over the bus; if the menu needs the layer, it
// raises m_asks and holds its reply until the test calls Serve. Both connections are driven by the
// same GLib loop in this thread, so replies and signals arrive only while a test is waiting in
// Until.
class TrayMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dbus = g_test_dbus_new(G_TEST_DBUS_NONE);
    // The bus must be running before Connect, which asks it for its address.
    g_test_dbus_up(m_dbus);
    m_server = Connect();
    m_client = Connect();
    // The callback only counts. The test answers later, so it can look at the state between the
    // ask and the answer.
    m_menu = std::make_unique<GtkTrayMenu>(m_server, "/Menu", [this] { ++m_asks; });
    ASSERT_TRUE(m_menu->Exported());
    // Subscribed before any call is made, so the list also shows when a step sent no signal at
    // all.
    g_dbus_connection_signal_subscribe(m_client, nullptr, "com.canonical.dbusmenu", nullptr, "/Menu", nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, OnSignal, this, nullptr);
  }

  void TearDown() override {
    // The menu goes first, while the connection it is exported on is still open; the connections
    // are closed before their bus stops.
    m_menu.reset();
    for (GDBusConnection* bus : {m_client, m_server}) {
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    g_test_dbus_down(m_dbus);
    g_object_unref(m_dbus);
  }

  GDBusConnection* Connect() {
    // The message-bus flag makes GIO register the connection with the bus and so get the unique
    // name that Start uses as destination. Opening by address gives two separate connections
    // instead of one shared one.
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    return g_dbus_connection_new_for_address_sync(g_test_dbus_get_bus_address(m_dbus), flags, nullptr, nullptr,
                                                  nullptr);
  }

  static void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                       GVariant* params, gpointer self) {
    gchar* text = g_variant_print(params, FALSE);
    static_cast<TrayMenuTest*>(self)->m_signals.push_back(std::string(name) + " " + text);
    g_free(text);
  }

  // Each round may block until an event arrives, so waiting does not spin. There is no time limit:
  // the condition must be one that a pending event will make true.
  static void Until(const std::function<bool()>& done) {
    while (!done()) g_main_context_iteration(nullptr, TRUE);
  }

  // A call of the panel, answered while the test runs GLib's loop.
  std::shared_ptr<Reply> Start(const char* method, GVariant* args) {
    auto reply = std::make_shared<Reply>();
    // The C callback takes only a raw pointer, so a shared pointer on the heap keeps the reply
    // alive until OnReply deletes it, even if the test has dropped its own.
    auto* held = new std::shared_ptr<Reply>(reply);
    g_dbus_connection_call(m_client, g_dbus_connection_get_unique_name(m_server), "/Menu", "com.canonical.dbusmenu",
                           method, args, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, OnReply, held);
    return reply;
  }

  static void OnReply(GObject* bus, GAsyncResult* result, gpointer data) {
    auto* held = static_cast<std::shared_ptr<Reply>*>(data);
    GError* error = nullptr;
    (*held)->value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    if (error != nullptr) {
      // An error without a D-Bus name, such as one raised locally, gives null here; its message is
      // used instead.
      gchar* name = g_dbus_error_get_remote_error(error);
      (*held)->error = name != nullptr ? name : error->message;
      g_free(name);
      g_error_free(error);
    }
    (*held)->done = true;
    delete held;
  }

  // Gives the reply as GVariant text, or "error " and the error name. It releases the value, so a
  // successful reply can be waited for only once.
  std::string Wait(const std::shared_ptr<Reply>& reply) {
    Until([&] { return reply->done; });
    if (!reply->error.empty()) return "error " + reply->error;
    gchar* text = g_variant_print(reply->value, FALSE);
    std::string printed = text;
    g_free(text);
    g_variant_unref(reply->value);
    reply->value = nullptr;
    return printed;
  }

  // Only for calls the menu answers by itself. One that needs the layer's menu has to be split
  // into Start, Serve and Wait, because nobody would serve it while this blocks.
  std::string Call(const char* method, GVariant* args) { return Wait(Start(method, args)); }

  // The layer's menu call for the ask that is open.
  unsigned Serve(const std::vector<MenuItem>& items) {
    // Exactly one ask must be open: neither a menu call without an ask nor two asks for one call.
    EXPECT_EQ(m_asks, m_served + 1) << "the layer is asked once per menu call";
    ++m_served;
    // The result is the command a click has chosen, or 0 for none.
    return m_menu->Serve(items);
  }

  std::string Layout() { return Call("GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0))); }

  // The ids of the entries in the layout, as the panel reads them.
  std::vector<gint32> Ids() {
    // Needs a menu that is already known, as nothing is served here. Depth 1 asks for the direct
    // entries only, and the empty name list for all properties.
    auto reply = Start("GetLayout", g_variant_new("(ii@as)", 0, 1, g_variant_new_strv(nullptr, 0)));
    Until([&] { return reply->done; });
    std::vector<gint32> ids;
    GVariant* children = nullptr;
    // The null pointers skip the revision and the root's id and properties. Each child is boxed in
    // a variant, hence the extra unwrapping in the loop; both steps return references that must be
    // released.
    g_variant_get(reply->value, "(u(ia{sv}@av))", nullptr, nullptr, nullptr, &children);
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
      GVariant* child = g_variant_get_child_value(children, i);
      GVariant* entry = g_variant_get_variant(child);
      gint32 id = 0;
      g_variant_get_child(entry, 0, "i", &id);
      ids.push_back(id);
      g_variant_unref(entry);
      g_variant_unref(child);
    }
    g_variant_unref(children);
    g_variant_unref(reply->value);
    return ids;
  }

  // The panel reads the menu for the first time; the layer gives kMenu.
  std::vector<gint32> Prime() {
    // This first read cannot go through Call, because its reply waits for Serve. Afterwards one
    // ask has been made and served, so the tests that start here expect the next one to be number
    // 2.
    auto layout = Start("GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    Until([&] { return m_asks == 1; });
    EXPECT_EQ(Serve(kMenu), 0u);
    Wait(layout);
    return Ids();
  }

  std::string Click(gint32 id) {
    return Call("Event", g_variant_new("(is@vu)", id, "clicked", g_variant_new_variant(g_variant_new_int32(0)), 0u));
  }

  GTestDBus* m_dbus = nullptr;
  GDBusConnection* m_server = nullptr;
  GDBusConnection* m_client = nullptr;
  std::unique_ptr<GtkTrayMenu> m_menu;
  int m_asks = 0, m_served = 0;
  std::vector<std::string> m_signals;
};

TEST_F(TrayMenuTest, LayoutWaitsForTheLayersMenuThenListsItsEntries) {
  auto layout = Start("GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
  Until([&] { return m_asks == 1; });
  EXPECT_FALSE(layout->done);
  EXPECT_EQ(Serve(kMenu), 0u);
  // Revision 1, root id 0, then the three entries with ids 1 to 3. The underscore is doubled
  // because a single one would mark an access key in the panel's label.
  EXPECT_EQ(Wait(layout),
            "(1, (0, {'children-display': <'submenu'>}, "
            "[<(1, {'label': <'显示主窗口'>, 'enabled': <true>, 'visible': <true>}, @av [])>, "
            "<(2, {'type': <'separator'>, 'visible': <true>}, @av [])>, "
            "<(3, {'label': <'退出__Q'>, 'enabled': <true>, 'visible': <true>}, @av [])>]))");
  // Known now: answered without the layer, filtered by name.
  const char* labels[] = {"label", nullptr};
  // Depth 0 leaves out the children, and the root has no label, so both parts are empty.
  EXPECT_EQ(Call("GetLayout", g_variant_new("(ii^as)", 0, 0, labels)), "(1, (0, {}, []))");
  const gint32 asked[] = {3, 9};  // 9 is no id: left out
  GVariant* ids = g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, asked, 2, sizeof(gint32));
  const char* names[] = {"label", nullptr};
  EXPECT_EQ(Call("GetGroupProperties", g_variant_new("(@ai^as)", ids, names)), "([(3, {'label': <'退出__Q'>})],)");
  EXPECT_EQ(m_asks, 1);
  EXPECT_TRUE(m_signals.empty());
}

TEST_F(TrayMenuTest, ClickedCommandComesOnceThroughTheNextMenuCall) {
  std::vector<gint32> ids = Prime();
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(Click(ids[2]), "()");
  // The click is acknowledged at once but only asks the layer for a menu call; the command itself
  // is handed over as the result of Serve.
  EXPECT_EQ(m_asks, 2);
  // A second click before the layer took the first is the same gesture.
  EXPECT_EQ(Click(ids[0]), "()");
  EXPECT_EQ(m_asks, 2);
  EXPECT_EQ(Serve(kMenu), kExit);
  // The next menu call, for AboutToShow, chooses nothing.
  auto shown = Start("AboutToShow", g_variant_new("(i)", 0));
  Until([&] { return m_asks == 3; });
  EXPECT_EQ(Serve(kMenu), 0u);
  EXPECT_EQ(Wait(shown), "(false,)");
  // Clicks on the separator and on the menu itself choose nothing either.
  EXPECT_EQ(Click(ids[1]), "()");
  EXPECT_EQ(Click(0), "()");
  EXPECT_EQ(m_asks, 3);
}

TEST_F(TrayMenuTest, NewCommandsGetNewIdsAndClicksOnOldOnesAreRefused) {
  std::vector<gint32> old = Prime();
  auto shown = Start("AboutToShow", g_variant_new("(i)", 0));
  Until([&] { return m_asks == 2; });
  // The separator and kExit are gone and kAbout is new, so the structure has changed: the reply is
  // true and LayoutUpdated carries revision 2 for parent 0.
  EXPECT_EQ(Serve({{kShow, u"显示主窗口"}, {kAbout, u"关于"}}), 0u);
  EXPECT_EQ(Wait(shown), "(true,)");
  EXPECT_EQ(m_signals, std::vector<std::string>{"LayoutUpdated (2, 0)"});
  std::vector<gint32> ids = Ids();
  ASSERT_EQ(ids.size(), 2u);
  // Even kShow, which is in both menus, gets a new id. A late click by a panel still showing the
  // old menu therefore cannot hit a wrong command.
  for (gint32 id : ids) EXPECT_EQ(std::count(old.begin(), old.end(), id), 0) << id;
  EXPECT_EQ(Click(old[2]), "error org.freedesktop.DBus.Error.InvalidArgs");
  EXPECT_EQ(Click(old[0]), "error org.freedesktop.DBus.Error.InvalidArgs");
  // Refused clicks do not ask the layer for anything.
  EXPECT_EQ(m_asks, 2);
}

TEST_F(TrayMenuTest, NewLabelKeepsTheIdsAndIsAnnounced) {
  std::vector<gint32> ids = Prime();
  auto shown = Start("AboutToShow", g_variant_new("(i)", 0));
  Until([&] { return m_asks == 2; });
  // Commands and order are the same and only one label differs. AboutToShow therefore answers
  // false, and the change goes out as a property update for that one entry.
  EXPECT_EQ(Serve({{kShow, u"显示"}, {0, u""}, {kExit, u"退出_Q"}}), 0u);
  EXPECT_EQ(Wait(shown), "(false,)");
  EXPECT_EQ(Ids(), ids);
  EXPECT_EQ(m_signals, std::vector<std::string>{"ItemsPropertiesUpdated ([(" + std::to_string(ids[0]) +
                                                ", {'label': <'显示'>})], [])"});
}

TEST_F(TrayMenuTest, ClickOnACommandTheLayerNoLongerOffersChoosesNothing) {
  std::vector<gint32> ids = Prime();
  EXPECT_EQ(Click(ids[2]), "()");
  // The click was accepted while kExit was on offer, but the choice is checked against the menu
  // served now, which lacks it.
  EXPECT_EQ(Serve({{kShow, u"显示主窗口"}}), 0u);
}

TEST_F(TrayMenuTest, CallsWaitingWhenTheMenuGoesGetAnError) {
  auto layout = Start("GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
  Until([&] { return m_asks == 1; });
  // Destroying the menu must answer the call it still holds, or the panel would be left waiting.
  // TearDown resets the pointer again, which does nothing when it is already empty.
  m_menu.reset();
  EXPECT_EQ(Wait(layout), "error org.freedesktop.DBus.Error.UnknownObject");
}

}  // namespace
