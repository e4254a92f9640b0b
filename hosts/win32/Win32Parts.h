// What the Win32 host takes from the code of its shell and of its web views,
// each written in files of their own: one factory each, called by the host.
#pragma once

#include <memory>

#include "Win32Api.h"

#include "host/Host.h"

namespace zhost {

class Win32Host;
class Win32Surface;

// Keys of a page that the program's filter let through, offered to the page's
// control before the message is dispatched (its F5, zoom, find, print...).
class Win32PageKeys {
 public:
  // True when the control took the message: it is not dispatched.
  virtual bool TranslateAccelerator(MSG& msg) = 0;

 protected:
  ~Win32PageKeys() = default;
};

// A page's window, placed anew when its surface's scale changes (it moved to
// a monitor of another DPI).
class Win32PagePlacement {
 public:
  virtual void Rescale() = 0;

 protected:
  ~Win32PagePlacement() = default;
};

// The shell of the host, made once by the host after its loop is known.
std::unique_ptr<Shell> MakeWin32Shell(Win32Host& host);

// A web view over `surface`'s client area: a child window of surface.Window()
// that registers itself with surface.AddPage() and leaves with RemovePage().
std::unique_ptr<WebView> MakeWin32WebView(Win32Surface& surface, WebViewEvents& events, WindowId window);

}  // namespace zhost
