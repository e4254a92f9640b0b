// The one interface between the layer and the outside world it runs in.
// A host implements it in its own folder; the layer calls nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../Dib.h"
#include "../WinDef.h"
#include "HostSink.h"
#include "PageValue.h"
#include "Painter.h"

namespace zhost {

enum class SurfaceState { Hidden, Normal, Minimized, Maximized };

struct MenuItem {
  unsigned command = 0;  // 0 for a separator
  std::u16string text;
};

struct TrayIcon {
  HWND owner = nullptr;
  unsigned id = 0;
  std::u16string tip;
  DibPtr icon;
};

class Host {
 public:
  virtual ~Host() = default;
  virtual void SetSink(HostSink* sink) = 0;

  // Time and loop.
  virtual std::int64_t NowMs() = 0;
  // Waits until input, a Wake() or the time `dueMs` (-1: none). Returns false
  // when nothing can ever arrive (a headless host with nothing scripted).
  virtual bool WaitForWork(std::int64_t dueMs) = 0;
  virtual void Wake() = 0;

  // Screen.
  virtual RECT ScreenRect() = 0;
  virtual RECT WorkArea() = 0;
  virtual int FullScreenWidth() = 0;  // width of a full-screen client area
  virtual POINT CursorPos() = 0;
  virtual void SetCursor(unsigned cursorId) = 0;
  virtual FontMetrics MeasureFont(const FontSpec& font) = 0;

  // Top-level surfaces (one per top-level window).
  virtual void SurfaceCreate(HWND top, const RECT& screenRect, bool taskbarEntry) = 0;
  virtual void SurfaceDestroy(HWND top) = 0;
  virtual void SurfacePlace(HWND top, const RECT& screenRect) = 0;
  virtual void SurfaceShow(HWND top, SurfaceState state) = 0;
  virtual void SurfaceSetTitle(HWND top, const std::u16string& title) = 0;
  virtual void SurfaceSetIcon(HWND top, const DibPtr& icon) = 0;
  virtual void SurfaceInvalidate(HWND top, const RECT& clientRect) = 0;
  // Interactive move or resize (edge: WMSZ_*) that follows the pointer until
  // the left button is released.
  virtual void SurfaceBeginMove(HWND top, POINT screen) = 0;
  virtual void SurfaceBeginResize(HWND top, unsigned edge, POINT screen) = 0;
  // The keyboard focus moved to a window drawn by the layer (not a page).
  virtual void SurfaceTakeFocus(HWND top) = 0;

  // Web views, one per browser window.
  virtual void WebViewCreate(HWND browser, HWND top) = 0;
  virtual void WebViewDestroy(HWND browser) = 0;
  // Rectangle in the top-level surface's client coordinates.
  virtual void WebViewPlace(HWND browser, const RECT& rc, bool visible) = 0;
  virtual void WebViewNavigate(HWND browser, const std::u16string& url) = 0;
  // The address of the browser's top-level document; empty when none is loaded.
  virtual std::u16string WebViewDocumentUrl(HWND browser) = 0;
  // Whether the top-level document may have a global function of that name.
  virtual bool WebViewScriptLookup(HWND browser, const std::u16string& name) = 0;
  // Calls that global function of the top-level document, if it is one.
  virtual void WebViewCallFunction(HWND browser, const std::u16string& name, const std::vector<PageValue>& args) = 0;
  // "scheme://host:port" of an address by a real URL parser (default ports
  // filled in), or empty when the address has no such origin.
  virtual std::u16string OriginOf(const std::u16string& url) = 0;

  // Shell.
  virtual int MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption,
                         unsigned type) = 0;
  // Returns the chosen command, 0 when the menu closed without a choice.
  virtual unsigned PopupMenu(HWND owner, const std::vector<MenuItem>& items, POINT screen) = 0;
  virtual bool OpenExternal(const std::u16string& address) = 0;
  virtual bool TrayAdd(const TrayIcon& icon) = 0;
  virtual bool TrayRemove(HWND owner, unsigned id) = 0;
  // The web engine's disk cache folder of this program (a path as
  // zhost::ModelPath gives it); empty when unknown.
  virtual std::u16string CacheFolder() = 0;
  // Files of that folder were deleted: pages must load again from the network.
  virtual void DropWebMemoryCache() {}
};

// The host the layer runs on; set once by main() or a test fixture.
Host& CurrentHost();
void InstallHost(Host* host);

}  // namespace zhost
