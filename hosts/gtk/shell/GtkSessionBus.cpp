/*
 * Fetches the session bus asynchronously and shares the one connection it keeps. Callers that
 * arrive while a request is under way are queued, so a single g_bus_get serves them all and
 * OnBusReady answers the queue.
 */
#include "GtkSessionBus.h"

#include <algorithm>
#include <utility>

namespace zhost {

GtkSessionBus::GtkSessionBus() : m_cancel(g_cancellable_new()) {}

GtkSessionBus::~GtkSessionBus() {
  g_cancellable_cancel(m_cancel);
  g_object_unref(m_cancel);
  if (m_bus != nullptr) g_object_unref(m_bus);
}

void GtkSessionBus::Connect(const void* owner, Ready ready) {
  if (m_bus != nullptr) return ready(m_bus);
  m_waiting.push_back(Waiter{owner, std::move(ready)});
  if (m_connecting) return;
  m_connecting = true;
  g_bus_get(G_BUS_TYPE_SESSION, m_cancel, OnBusReady, this);
}

void GtkSessionBus::Forget(const void* owner) {
  std::erase_if(m_waiting, [owner](const Waiter& waiter) { return waiter.owner == owner; });
}

void GtkSessionBus::OnBusReady(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  // A cancelled request still reports, after the destructor has run: `data` may dangle and is not
  // touched before this test.
  if (bus == nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    g_error_free(error);
    return;  // the program is closing
  }
  auto* self = static_cast<GtkSessionBus*>(data);
  self->m_connecting = false;
  if (bus == nullptr) {
    g_message("no session bus (%s)", error->message);
    g_error_free(error);
  } else {
    self->m_bus = bus;
    // A bus that goes away takes the icon and the activation with it, not the program.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
  }
  // The list is emptied before the calls, so a callback that calls Connect again after a failure
  // queues into a fresh list.
  for (Waiter& waiter : std::exchange(self->m_waiting, {})) waiter.ready(bus);
}

}  // namespace zhost
