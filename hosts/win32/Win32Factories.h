// The factories of the Win32 host's shell and web views, whose classes live
// in files of their own: the host and its surfaces call these alone.
#pragma once

#include <memory>

#include "Win32Api.h"

#include "host/Host.h"

namespace zhost {

class Win32Host;
class Win32Surface;

// The shell of the host, made once by the host after its loop is known.
std::unique_ptr<Shell> MakeWin32Shell(Win32Host& host);

// A web view over `surface`'s client area: a child window of surface.Window()
// that registers itself with surface.AddPage() and leaves with RemovePage().
std::unique_ptr<WebView> MakeWin32WebView(Win32Surface& surface, WebViewEvents& events, WindowId window);

}  // namespace zhost
