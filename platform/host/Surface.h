// A top-level surface, one per top-level window of the layer, and what it
// reports back.
#pragma once

#include <memory>
#include <string>

#include "Painter.h"
#include "Types.h"
#include "WebView.h"

namespace zhost {

// The layer's side of one surface. The surface may go away during any call.
class SurfaceEvents {
 public:
  // The pointer at a screen position over the surface.
  virtual void OnMouse(MouseKind kind, Point screen) = 0;
  // A key-down (repeat: auto-repeat) or key-up while no page of the surface
  // has the keyboard focus. True when the program consumed it.
  virtual bool OnKey(KeyCode key, bool down, bool repeat) = 0;
  // Paint the damaged part of the client area now.
  virtual void OnPaint(Painter& painter, const Rect& damage) = 0;
  // The user or window manager changed the surface; it now lies at screenRect.
  virtual void OnChanged(const Rect& screenRect, SurfaceChange change) = 0;
  // The user asked the window manager to close the surface.
  virtual void OnCloseRequest() = 0;

 protected:
  ~SurfaceEvents() = default;
};

class Surface {
 public:
  virtual ~Surface() = default;
  virtual void Place(const Rect& screenRect) = 0;
  // Maximized is the layer's own placement on the work area.
  virtual void Show(SurfaceState state) = 0;
  virtual void SetTitle(const std::u16string& title) = 0;
  virtual void SetIcon(const PicturePtr& icon) = 0;
  virtual void Invalidate(const Rect& clientRect) = 0;
  // Interactive move or resize that follows the pointer until the left button
  // is released; `screen` is where the press was.
  virtual void BeginMove(Point screen) = 0;
  virtual void BeginResize(ResizeEdge edge, Point screen) = 0;
  // The keyboard focus moved to something the layer draws (not a page).
  virtual void TakeFocus() = 0;
  // Whether the surface is what shows at a screen point: false where another
  // window (of this program or another) covers it. True when the host cannot tell.
  virtual bool ShowsAt(Point screen) = 0;
  // A web view over the client area; it must go before the surface does.
  virtual std::unique_ptr<WebView> CreateWebView(WebViewEvents& events, WindowId window) = 0;
};

}  // namespace zhost
