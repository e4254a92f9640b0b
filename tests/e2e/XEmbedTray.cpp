// A small XEmbed system tray for the end-to-end test of the notification-area
// icon: owns _NET_SYSTEM_TRAY_S0 and docks the icons that ask into a 40 x 40
// panel window at X, Y. One line per event on standard output:
// "ready", "docked WINDOW", "undocked".
//
//   xembed_tray X Y
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr long kRequestDock = 0;  // SYSTEM_TRAY_REQUEST_DOCK
constexpr int kPanel = 40;

GtkWidget* g_panel = nullptr;
Window g_owner = 0;
Atom g_opcode = 0;

void Say(const char* format, unsigned long value = 0) {
  std::printf(format, value);
  std::printf("\n");
  std::fflush(stdout);
}

void OnPlugAdded(GtkSocket* socket, gpointer) {
  Say("docked 0x%lx", static_cast<unsigned long>(GDK_WINDOW_XID(gtk_socket_get_plug_window(socket))));
}

gboolean OnPlugRemoved(GtkSocket*, gpointer) {
  Say("undocked");
  return FALSE;  // the socket goes with its plug
}

void Dock(Window icon) {
  GtkWidget* socket = gtk_socket_new();
  gtk_widget_set_size_request(socket, kPanel, kPanel);
  g_signal_connect(socket, "plug-added", G_CALLBACK(OnPlugAdded), nullptr);
  g_signal_connect(socket, "plug-removed", G_CALLBACK(OnPlugRemoved), nullptr);
  gtk_container_add(GTK_CONTAINER(g_panel), socket);
  gtk_widget_show(socket);
  gtk_socket_add_id(GTK_SOCKET(socket), icon);
}

GdkFilterReturn OnXEvent(GdkXEvent* native, GdkEvent*, gpointer) {
  auto* event = static_cast<XEvent*>(native);
  if (event->type != ClientMessage || event->xclient.window != g_owner || event->xclient.message_type != g_opcode)
    return GDK_FILTER_CONTINUE;
  if (event->xclient.data.l[1] == kRequestDock) Dock(static_cast<Window>(event->xclient.data.l[2]));
  return GDK_FILTER_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s X Y\n", argv[0]);
    return 2;
  }
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
    std::fprintf(stderr, "needs an X11 display\n");
    return 1;
  }
  // A popup window: placed where asked, with or without a window manager.
  g_panel = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_move(GTK_WINDOW(g_panel), std::atoi(argv[1]), std::atoi(argv[2]));
  gtk_window_set_default_size(GTK_WINDOW(g_panel), kPanel, kPanel);
  gtk_widget_show(g_panel);

  Display* x = GDK_DISPLAY_XDISPLAY(display);
  g_owner = GDK_WINDOW_XID(gtk_widget_get_window(g_panel));
  g_opcode = XInternAtom(x, "_NET_SYSTEM_TRAY_OPCODE", False);
  Atom selection = XInternAtom(x, "_NET_SYSTEM_TRAY_S0", False);
  gdk_window_add_filter(nullptr, OnXEvent, nullptr);
  XSetSelectionOwner(x, selection, g_owner, CurrentTime);
  if (XGetSelectionOwner(x, selection) != g_owner) {
    std::fprintf(stderr, "another tray owns the selection\n");
    return 1;
  }
  // Tells icons that wait for a tray that there is one now.
  XEvent manager{};
  manager.xclient.type = ClientMessage;
  manager.xclient.window = DefaultRootWindow(x);
  manager.xclient.message_type = XInternAtom(x, "MANAGER", False);
  manager.xclient.format = 32;
  manager.xclient.data.l[0] = CurrentTime;
  manager.xclient.data.l[1] = static_cast<long>(selection);
  manager.xclient.data.l[2] = static_cast<long>(g_owner);
  XSendEvent(x, DefaultRootWindow(x), False, StructureNotifyMask, &manager);
  XFlush(x);
  Say("ready");
  gtk_main();
  return 0;
}
