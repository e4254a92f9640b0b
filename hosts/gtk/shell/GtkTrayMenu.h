// The menu of one notification-area item as a D-Bus menu
// (com.canonical.dbusmenu), which the panel draws and opens itself at a
// right click: on Wayland, where a client has no input event of the panel
// to open a popup on, as on X11.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/Host.h"

#include <gio/gio.h>

namespace zhost {

class GtkTrayMenu {
 public:
  // Reports a right click on the item to the layer, whose menu call (the
  // next Shell::PopupMenu) then comes to Serve.
  using Ask = std::function<void()>;

  // Exported at `path` of `bus`; see Exported.
  GtkTrayMenu(GDBusConnection* bus, std::string path, Ask ask);
  ~GtkTrayMenu();
  GtkTrayMenu(const GtkTrayMenu&) = delete;
  GtkTrayMenu& operator=(const GtkTrayMenu&) = delete;

  bool Exported() const { return m_object != 0; }
  const std::string& Path() const { return m_path; }
  // The layer's menu, after an ask: keeps its entries, answers the calls
  // that waited for them and returns the command of the entry a panel
  // clicked, 0 when none.
  unsigned Serve(const std::vector<MenuItem>& items);

 private:
  struct Entry {
    gint32 id = 0;
    unsigned command = 0;  // 0 for a separator
    std::string label;     // UTF-8, with the protocol's "_" doubled
  };
  struct Waiting {
    GDBusMethodInvocation* call;
    guint32 revision;  // the layout's revision when the call came
  };

  void Handle(GDBusMethodInvocation* call, guint32 revision, bool arrived);
  using Handler = void (GtkTrayMenu::*)(GDBusMethodInvocation* call, GVariant* params, guint32 revision, bool arrived);
  static const Handler* HandlerOf(const std::string& method);
  // The methods of com.canonical.dbusmenu.
  void Event(GDBusMethodInvocation* call, GVariant* params, guint32 revision, bool arrived);
  void EventGroup(GDBusMethodInvocation* call, GVariant* params, guint32 revision, bool arrived);
  void GetLayout(GDBusMethodInvocation* call, GVariant* params, guint32 revision, bool arrived);
  void GetGroupProperties(GDBusMethodInvocation* call, GVariant* params, guint32 revision, bool arrived);
  void GetProperty(GDBusMethodInvocation* call, GVariant* params, guint32 revision, bool arrived);
  void AboutToShow(GDBusMethodInvocation* call, GVariant* params, guint32 revision, bool arrived);
  void AboutToShowGroup(GDBusMethodInvocation* call, GVariant* params, guint32 revision, bool arrived);
  // The entries of the layer are needed to answer `call`: true when it waits.
  bool Wait(GDBusMethodInvocation* call, guint32 revision, bool refresh);
  void AskLayer();
  void Choose(gint32 id);
  const Entry* Find(gint32 id) const;
  bool Known(gint32 id) const { return id == 0 || Find(id) != nullptr; }
  GVariant* Properties(gint32 id, GVariant* names) const;
  GVariant* Layout(gint32 id, gint32 depth, GVariant* names) const;

  static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* params, GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                 GError** error, gpointer self);

  GDBusConnection* m_bus;
  std::string m_path;
  Ask m_ask;
  guint m_object = 0;
  bool m_known = false;    // the layer gave its entries once
  bool m_asking = false;   // an ask waits for the layer's menu
  guint32 m_revision = 0;  // of the layout, one more at each new set of ids
  gint32 m_nextId = 1;
  std::vector<Entry> m_entries;
  unsigned m_command = 0;  // of the entry clicked since the ask, 0 when none
  std::vector<Waiting> m_waiting;
};

}  // namespace zhost
