// The program's name on the session bus, its id, through which the desktop
// activates an application (org.freedesktop.Application.Activate). It is
// owned only while a window of the program is hidden with no notification
// area to bring it back: a second start then brings that window back and
// ends, and otherwise starts a second copy, as players may run two at once.
#pragma once

#include <functional>
#include <string>

#include "GtkSessionBus.h"

namespace zhost {

class GtkActivation {
 public:
  // `activated` gets the startup notification id or activation token the
  // caller passed on (empty when none).
  using Activated = std::function<void(const std::string& startupId)>;

  GtkActivation(GtkSessionBus& bus, Activated activated);
  ~GtkActivation();
  GtkActivation(const GtkActivation&) = delete;
  GtkActivation& operator=(const GtkActivation&) = delete;

  // Owns the name while `offered` is true (queued behind another copy that
  // holds it).
  void Offer(bool offered);

  // At a start, before the display is opened: asks the copy that owns the
  // name to bring its window back, passing on this start's startup id. True
  // when it did, and this start has nothing more to do.
  static bool HandOver();

 private:
  void Own();
  void Release();

  static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* params, GDBusMethodInvocation* invocation, gpointer self);

  GtkSessionBus& m_bus;
  Activated m_activated;
  bool m_connecting = false;
  bool m_offered = false;
  guint m_object = 0;  // the exported object, 0 when none
  guint m_owning = 0;  // the name request, 0 when none
};

}  // namespace zhost
