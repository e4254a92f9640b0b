// One top-level surface of the layer: a popup window (with a taskbar button
// when asked) whose client area is the whole window, painted by the layer
// through GDI, with the web views as child windows over it.
#pragma once

#include <map>
#include <memory>

#include "Win32Api.h"

#include "host/Host.h"
#include "host/PixelScale.h"

namespace zhost {

class Win32Host;
class Win32PageKeys;
class Win32PagePlacement;

// A physical screen rectangle in layer pixels at `scale`: origin and size
// each mapped, so a window's size in layer pixels does not hang on its place.
Rect LayerRectOf(const RECT& screen, const PixelScale& scale);

class Win32Surface final : public Surface {
 public:
  Win32Surface(Win32Host& host, SurfaceEvents& events, const Rect& screenRect, bool taskbarEntry);
  ~Win32Surface() override;
  Win32Surface(const Win32Surface&) = delete;
  Win32Surface& operator=(const Win32Surface&) = delete;

  static void Register(HINSTANCE instance);
  // The surface of a top-level window of ours, or null.
  static Win32Surface* Of(HWND window);
  HWND Window() const { return m_hwnd; }
  Win32Host& Host() const { return m_host; }

  // The layer's pixels on this window's monitor: its DPI. Screen points map
  // through the window's origin, so that a layer pixel of the client area
  // is the same device pixels for drawing and for input.
  const PixelScale& Scale() const { return m_scale; }
  Point ToLayer(POINT screen) const;
  POINT ToScreen(Point layer) const;
  // A physical screen rectangle (a monitor's, say) in layer pixels.
  Rect ToLayer(const RECT& screen) const;

  // Surface.
  void Place(const Rect& screenRect) override;
  void Show(SurfaceState state) override;
  void SetTitle(const std::u16string& title) override;
  void SetIcon(const PicturePtr& icon) override;
  void Invalidate(const Rect& clientRect) override;
  // The system's own move and size loops, while the press's button is held.
  void BeginMove(Point screen) override;
  void BeginResize(ResizeEdge edge, Point screen) override;
  void TakeFocus() override;
  bool ShowsAt(Point screen) override;
  std::unique_ptr<WebView> CreateWebView(WebViewEvents& events, WindowId window) override;

  // Pages: child windows of this one whose keys go to their events first,
  // then to their control's accelerators.
  // `placement` is told when the window's scale changes.
  void AddPage(HWND page, WebViewEvents& events, Win32PageKeys* keys = nullptr,
               Win32PagePlacement* placement = nullptr);
  void RemovePage(HWND page);
  // A key message for a window inside one of the pages: true when the
  // program or the page's control took it (it is not dispatched).
  bool PageKey(MSG& msg);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // Handlers, named after their messages.
  void OnPaint();
  void OnMouseMessage(MouseKind kind, LPARAM lParam);
  LRESULT OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnWindowPosChanged(const WINDOWPOS& pos);
  void OnSize(WPARAM type);
  void OnTimer(WPARAM id);
  void OnDpiChanged(WPARAM wParam, const RECT& suggested);

  // Runs a placement of our own: what it changes is not reported back.
  template <typename F>
  void Own(F&& change) {
    bool before = m_placing;
    m_placing = true;
    change();
    m_placing = before;
  }
  Rect WindowRect() const;  // in layer pixels
  // Where a layer rectangle lies on the screen: origin and size each mapped.
  RECT ScreenRectOf(const Rect& layer) const;
  void MoveTo(const Rect& layer);
  bool ButtonHeld() const;
  void DropIcon();

  Win32Host& m_host;
  SurfaceEvents& m_events;
  HWND m_hwnd = nullptr;
  SurfaceState m_state = SurfaceState::Hidden;
  Rect m_requested{};
  bool m_placing = false;
  bool m_iconic = false;
  bool m_tracking = false;  // WM_MOUSELEAVE asked for
  HICON m_icon = nullptr;
  PixelScale m_scale;

  struct Page {
    WebViewEvents* events;
    Win32PageKeys* keys;
    Win32PagePlacement* placement;
  };
  std::map<HWND, Page> m_pages;
  // Expires with the surface: the program may destroy it while it handles a message.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zhost
