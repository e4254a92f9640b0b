// The layer's window tree, message queue, timers, focus, capture, mouse
// routing and painting: one instance per process (one user-interface thread).
// Internal to the layer: the program reaches it through CWnd and the API
// functions, hosts through the peers of their objects (HostPeers.h).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WinConst.h"
#include "host/Host.h"

class CWnd;
struct IDispatch;

namespace zplat {

struct WindowClass;
class SurfacePeer;
class WebViewPeer;

struct WindowRecord {
  WindowRecord();
  ~WindowRecord();
  HWND hwnd = nullptr;
  const WindowClass* cls = nullptr;  // resolved once, when the window is created
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT id = 0;
  HWND parent = nullptr;
  std::vector<HWND> children;  // front is the top of the z-order
  RECT rc{};                   // in the parent's client area; screen for top-level windows
  std::u16string text;
  HFONT font = nullptr;
  CWnd* wnd = nullptr;              // the object that receives the messages
  std::unique_ptr<CWnd> ownedWnd;   // layer-made object of a control nobody bound
  HICON iconBig = nullptr;
  HICON iconSmall = nullptr;
  // Top-level placement.
  zhost::SurfaceState placement = zhost::SurfaceState::Normal;  // Normal, Minimized or Maximized
  RECT normalRect{};
  bool restoreMaximized = false;  // minimized from the maximized state
  bool silenced = false;          // hidden after being shown: its web views are muted
  // Button state.
  bool pressed = false;
  // Embedded control of a control-hosting window (one reference held).
  IDispatch* control = nullptr;
  // The host's objects of this window, each after the peer it reports to.
  std::unique_ptr<SurfacePeer> surfacePeer;
  std::unique_ptr<zhost::Surface> surface;  // top-level windows
  std::unique_ptr<WebViewPeer> webViewPeer;
  std::unique_ptr<zhost::WebView> webView;  // windows of a web-view class
  // Lifetime (see WindowRef): the record outlives its window while referenced.
  int refs = 0;
  bool destroyed = false;
};

// A window record that stays readable for as long as it is held, even when a
// message sent meanwhile destroyed its window. It tests false once the window
// is gone, and any member access from then on stops the program at once: a
// missed check cannot turn into a use of freed memory.
class WindowRef {
 public:
  WindowRef() = default;
  WindowRef(std::nullptr_t) {}
  explicit WindowRef(WindowRecord* rec) : m_rec(rec) {
    if (m_rec != nullptr) ++m_rec->refs;
  }
  WindowRef(const WindowRef& other) : WindowRef(other.m_rec) {}
  WindowRef& operator=(WindowRef other) {
    std::swap(m_rec, other.m_rec);
    return *this;
  }
  ~WindowRef();

  // True while the window exists.
  explicit operator bool() const { return m_rec != nullptr && !m_rec->destroyed; }
  bool operator==(std::nullptr_t) const { return !*this; }
  WindowRecord& operator*() const;
  WindowRecord* operator->() const { return &**this; }

 private:
  WindowRecord* m_rec = nullptr;
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT period;
  std::int64_t due;
  void (*callback)(HWND, UINT, UINT_PTR, DWORD);
};

// Paint context of a BeginPaint/EndPaint pair (or a memory DC).
struct PaintTarget {
  zhost::Painter* painter = nullptr;  // null for memory DCs
  POINT origin{};                     // window's client origin in surface coordinates
  RECT clip{};                        // surface coordinates
};

class WindowSystem final : public zhost::Loop {
 public:
  static WindowSystem& Get();
  zhost::Host& Host() const;
  // Destroys every window and forgets timers and queued messages.
  void Reset();

  // Window records.
  WindowRef Find(HWND hwnd);
  HWND Create(CWnd* wnd, DWORD exStyle, const std::u16string& cls, const std::u16string& text, DWORD style,
              const RECT& rc, HWND parent, UINT id);
  bool Destroy(HWND hwnd);
  size_t WindowCount() const { return m_windows.size(); }
  HWND TopLevelOf(HWND hwnd);
  HWND ChildById(HWND parent, UINT id);
  bool IsTopLevel(const WindowRecord& r) const { return r.parent == nullptr; }
  // The host's objects of a window: its top-level's surface, its web view.
  zhost::Surface* SurfaceOf(HWND hwnd);
  zhost::WebView* WebViewOf(HWND hwnd);

  // Geometry.
  RECT ScreenRect(HWND hwnd);         // window rectangle in screen coordinates
  POINT OriginInTop(HWND hwnd);       // client origin in its top-level's client area
  bool IsVisible(HWND hwnd);          // itself and every ancestor shown
  void SetPos(HWND hwnd, int x, int y, int cx, int cy, UINT flags);
  bool Show(HWND hwnd, int cmd);
  void SetStyle(HWND hwnd, DWORD style);
  void Invalidate(HWND hwnd, const RECT* rc);
  // Deepest window at a screen point that answers WM_NCHITTEST with something
  // other than HTTRANSPARENT; `hit` receives its answer.
  HWND WindowAt(POINT screen, int* hit);

  // Messages.
  LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // Handles queued messages and due timers; true when something was handled.
  bool PumpPending();
  // Runs a loop until `done` or until the host can deliver nothing more.
  // Returns false in the latter case.
  bool RunLoop(const std::function<bool()>& done);
  void Dispatch(const MSG& msg);
  const MSG& CurrentMessage() const;
  void PushCurrent(const MSG& msg) { m_current.push_back(msg); }
  void PopCurrent() { m_current.pop_back(); }

  // Timers, focus, capture, cursor.
  UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT period, void (*cb)(HWND, UINT, UINT_PTR, DWORD));
  bool KillTimer(HWND hwnd, UINT_PTR id);
  HWND SetFocus(HWND hwnd);
  HWND Focus() const { return m_focus; }
  HWND SetCapture(HWND hwnd);
  void ReleaseCapture();
  HWND Capture() const { return m_capture; }

  // `task` runs once the message being handled is done (at once between messages).
  void AfterMessage(std::function<void()> task);

  // Painting: the target of the current BeginPaint.
  PaintTarget BeginPaintTarget(HWND hwnd);

  // What the host reports, by window (the peers pass it on).
  void OnMouse(zhost::MouseKind kind, POINT screen);
  bool OnKey(HWND top, HWND focusedBrowser, unsigned vk, bool down, bool repeat);
  void OnPaint(HWND top, zhost::Painter& painter, const RECT& damage);
  void OnSurfaceChanged(HWND top, const RECT& screenRect, zhost::SurfaceChange change);
  void OnCloseRequest(HWND top);
  void OnBrowserFocused(HWND browser);

  // zhost::Loop
  void RunUntil(const std::function<bool()>& done) override;
  void Pump() override { PumpPending(); }
  std::int64_t NextTimerDue() const override;

 private:
  void DestroyTree(HWND hwnd);
  void Forget(HWND hwnd);
  void FlushDeletes();
  void PaintTree(HWND hwnd, zhost::Painter& painter, const RECT& clip);
  void PlaceWebViews(HWND hwnd);
  // A hidden top-level window is silent: the boss key hides its sound too.
  void MuteWebViews(HWND hwnd, bool muted);
  bool PreTranslate(MSG& msg);

  std::map<std::uintptr_t, WindowRecord*> m_windows;  // owned; see Forget
  std::uintptr_t m_nextHandle = 0x10;
  std::deque<MSG> m_queue;
  std::vector<Timer> m_timers;
  std::vector<MSG> m_current;
  HWND m_focus = nullptr;
  HWND m_capture = nullptr;
  POINT m_lastInputPoint{0, 0};
  std::vector<PaintTarget> m_paintStack;
  std::vector<CWnd*> m_deleteLater;
  std::vector<std::function<void()>> m_afterMessage;
};

}  // namespace zplat
