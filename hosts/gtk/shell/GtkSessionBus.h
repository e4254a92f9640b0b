// The program's one connection to the session bus, shared by the
// notification-area icon and the activation; made on first need, without
// making the program wait for it.
#pragma once

#include <functional>
#include <vector>

#include <gio/gio.h>

namespace zhost {

class GtkSessionBus {
 public:
  // The connection, or null where there is no session bus.
  using Ready = std::function<void(GDBusConnection* bus)>;

  GtkSessionBus();
  ~GtkSessionBus();
  GtkSessionBus(const GtkSessionBus&) = delete;
  GtkSessionBus& operator=(const GtkSessionBus&) = delete;

  // Null until connected.
  GDBusConnection* Connection() const { return m_bus; }
  // `ready` hears once, from the loop, when the connection is made or fails
  // (a later Connect tries again); at once when there is one. None after
  // `owner` called Forget.
  void Connect(const void* owner, Ready ready);
  void Forget(const void* owner);

 private:
  static void OnBusReady(GObject*, GAsyncResult* result, gpointer self);

  GCancellable* m_cancel;
  GDBusConnection* m_bus = nullptr;
  bool m_connecting = false;
  struct Waiter {
    const void* owner;
    Ready ready;
  };
  std::vector<Waiter> m_waiting;
};

}  // namespace zhost
