// One top-level surface of the layer: a popup window (with a taskbar button
// when asked) whose client area is the whole window, painted by the layer
// through GDI, with the web views as child windows over it.
#pragma once

#include <map>
#include <memory>

#include "Win32Api.h"

#include "host/Host.h"

namespace zhost {

class Win32Host;
class Win32PageKeys;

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
  void AddPage(HWND page, WebViewEvents& events, Win32PageKeys* keys = nullptr);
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

  // Runs a placement of our own: what it changes is not reported back.
  template <typename F>
  void Own(F&& change) {
    bool before = m_placing;
    m_placing = true;
    change();
    m_placing = before;
  }
  Rect WindowRect() const;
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

  struct Page {
    WebViewEvents* events;
    Win32PageKeys* keys;
  };
  std::map<HWND, Page> m_pages;
  // Expires with the surface: the program may destroy it while it handles a message.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zhost
