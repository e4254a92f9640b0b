// Where the pointer is on the screen. Asking the X server costs a round trip,
// and the layer's hover timer asks five times a second even when nothing
// moves; so the answer is kept until the pointer moves, for two seconds at
// most. On X11 the server reports every move (raw motion on the root window,
// wherever the pointer is, unless an X client warps it); elsewhere every
// question is asked anew. On Wayland the answer is GDK's record of the
// compositor's motion, enter and leave events on our surfaces: the position is
// the last one on a surface of ours, in that surface's coordinates, and
// Surface() says whether the pointer is still on one.
#pragma once

#include "host/Host.h"

#include <gdk/gdk.h>

namespace zhost {

class GtkPointer {
 public:
  GtkPointer() = default;
  ~GtkPointer();
  GtkPointer(const GtkPointer&) = delete;
  GtkPointer& operator=(const GtkPointer&) = delete;

  Point Position();
  // While the layer takes a pointer event, the pointer is where that event
  // happened (the layer hit-tests with it), not where a later move or the
  // kept answer says.
  void Hold(Point at) {
    m_held = at;
    m_bHeld = true;
  }
  void Release() { m_bHeld = false; }
  // The window of ours the pointer is on, null when it is on none: on
  // Wayland the only way to know that it left them.
  GdkWindow* Surface();
  // The next question goes to the server: for events from outside the
  // program's windows.
  void Forget() { m_bKnown = false; }

 private:
  // Starts listening for moves once a display is open; false when it cannot.
  bool Listen();
  static GdkFilterReturn OnXEvent(GdkXEvent* xevent, GdkEvent*, gpointer self);

  Point m_position{};
  Point m_held{};
  bool m_bHeld = false;
  gint64 m_askedUs = 0;       // when the server was last asked (monotonic µs)
  bool m_bKnown = false;      // m_position is still where the pointer is
  bool m_bListening = false;  // moves are reported
  bool m_bTried = false;
  int m_xiOpcode = 0;
};

}  // namespace zhost
