#include "GtkPointer.h"

#include "GtkConvert.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

namespace zhost {

GtkPointer::~GtkPointer() {
  if (m_bListening) gdk_window_remove_filter(nullptr, OnXEvent, this);
}

bool GtkPointer::Listen() {
  m_bTried = true;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* x = gdk_x11_display_get_xdisplay(display);
  int event = 0, error = 0;
  if (!XQueryExtension(x, "XInputExtension", &m_xiOpcode, &event, &error)) return false;
  // GDK has already agreed on a version of XI2 with the server (asking again
  // with another one is an error).
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawMotion);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  gdk_x11_display_error_trap_push(display);
  XISelectEvents(x, DefaultRootWindow(x), &mask, 1);
  if (gdk_x11_display_error_trap_pop(display) != 0) return false;
  gdk_window_add_filter(nullptr, OnXEvent, this);
  return true;
}

GdkFilterReturn GtkPointer::OnXEvent(GdkXEvent* xevent, GdkEvent*, gpointer self) {
  auto* pointer = static_cast<GtkPointer*>(self);
  const auto* e = static_cast<const XEvent*>(xevent);
  // Any move, raw or on one of the program's windows (a warp makes no raw
  // motion), makes the kept position stale; the event itself goes on to GDK.
  switch (e->type) {
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify: pointer->m_bKnown = false; break;
    case GenericEvent:
      if (e->xcookie.extension == pointer->m_xiOpcode &&
          (e->xcookie.evtype == XI_RawMotion || e->xcookie.evtype == XI_Motion || e->xcookie.evtype == XI_Enter ||
           e->xcookie.evtype == XI_Leave))
        pointer->m_bKnown = false;
      break;
    default: break;
  }
  return GDK_FILTER_CONTINUE;
}

namespace {

GdkDevice* Device() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
  return seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
}

}  // namespace

Point GtkPointer::Position() {
  if (m_bHeld) return m_held;
  if (!m_bTried) m_bListening = Listen();
  // Kept for a while only: should the server stop reporting moves (another
  // part of the process selecting other events on the root window), the
  // answer is at most that old.
  constexpr gint64 kKeepUs = 2 * G_USEC_PER_SEC;
  gint64 now = g_get_monotonic_time();
  if (m_bKnown && now - m_askedUs < kKeepUs) return m_position;
  GdkDevice* device = Device();
  if (device == nullptr) return Point{0, 0};
  double x = 0, y = 0;
  gdk_device_get_position_double(device, nullptr, &x, &y);
  m_position = LayerPoint(x, y);
  m_askedUs = now;
  m_bKnown = m_bListening;
  return m_position;
}

GdkWindow* GtkPointer::Surface() {
  GdkDevice* device = Device();
  return device != nullptr ? gdk_device_get_window_at_position(device, nullptr, nullptr) : nullptr;
}

}  // namespace zhost
