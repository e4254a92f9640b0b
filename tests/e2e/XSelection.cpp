// Prints an X selection's text (PRIMARY unless another is named), as UTF-8
// with nothing added; exits 1 when no one owns it or it holds no text within
// two seconds. With --clear it empties the selection instead, so that what a
// program copies next is not mistaken for what it copied before. The
// end-to-end tests read the text of the program's message boxes this way.
//
//   x_selection [--clear] [PRIMARY|CLIPBOARD]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cstdio>
#include <cstring>

namespace {

// The SelectionNotify answering our request, or false after two seconds.
bool WaitForAnswer(Display* display, Window window, XEvent* event) {
  for (int waited = 0; waited < 2000; waited += 20) {
    while (XPending(display) > 0) {
      XNextEvent(display, event);
      if (event->type == SelectionNotify && event->xselection.requestor == window) return true;
    }
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, 20);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no display\n");
    return 2;
  }
  const bool clear = argc > 1 && std::strcmp(argv[1], "--clear") == 0;
  const char* name = argc > (clear ? 2 : 1) ? argv[clear ? 2 : 1] : "PRIMARY";
  Atom selection = XInternAtom(display, name, False);
  if (clear) {
    XSetSelectionOwner(display, selection, None, CurrentTime);
    XCloseDisplay(display);
    return 0;
  }
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom property = XInternAtom(display, "X_SELECTION_TEXT", False);
  if (XGetSelectionOwner(display, selection) == None) return 1;
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(display, selection, utf8, property, window, CurrentTime);
  XFlush(display);
  XEvent event;
  if (!WaitForAnswer(display, window, &event) || event.xselection.property == None) return 1;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after,
                         &data) != Success ||
      data == nullptr)
    return 1;
  std::fwrite(data, 1, count, stdout);
  XFree(data);
  XCloseDisplay(display);
  return 0;
}
