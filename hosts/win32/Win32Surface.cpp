#include "Win32Surface.h"

#include "host/WideText.h"

#include <algorithm>
#include <utility>

#include "Win32Host.h"
#include "Win32Painter.h"
#include "Win32Factories.h"
#include "Win32PageKeys.h"

namespace zhost {

namespace {

constexpr wchar_t kClassName[] = L"ZimbrelSurface";
// While the system runs a loop of its own (moving, sizing, a menu), the
// layer's queue still turns on this timer.
constexpr UINT_PTR kPumpTimer = 1;
constexpr UINT kPumpMs = 15;

ATOM g_class = 0;

UINT SizeCommandOf(ResizeEdge edge) {
  switch (edge) {
    case ResizeEdge::Left: return WMSZ_LEFT;
    case ResizeEdge::Right: return WMSZ_RIGHT;
    case ResizeEdge::Top: return WMSZ_TOP;
    case ResizeEdge::TopLeft: return WMSZ_TOPLEFT;
    case ResizeEdge::TopRight: return WMSZ_TOPRIGHT;
    case ResizeEdge::Bottom: return WMSZ_BOTTOM;
    case ResizeEdge::BottomLeft: return WMSZ_BOTTOMLEFT;
    case ResizeEdge::BottomRight: break;
  }
  return WMSZ_BOTTOMRIGHT;
}

int Width(const Rect& r) { return std::max<int>(1, r.right - r.left); }
int Height(const Rect& r) { return std::max<int>(1, r.bottom - r.top); }

}  // namespace

void Win32Surface::Register(HINSTANCE instance) {
  if (g_class != 0) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = nullptr;  // the program's cursor, set at every WM_SETCURSOR
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.lpszClassName = kClassName;
  g_class = RegisterClassExW(&wc);
}

Win32Surface* Win32Surface::Of(HWND window) {
  if (window == nullptr || g_class == 0 || GetClassLongPtrW(window, GCW_ATOM) != g_class) return nullptr;
  return reinterpret_cast<Win32Surface*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

Win32Surface::Win32Surface(Win32Host& host, SurfaceEvents& events, const Rect& screenRect, bool taskbarEntry)
    : m_host(host), m_events(events), m_requested(screenRect) {
  // A sizing frame lets the system's size loop run; WM_NCCALCSIZE gives its
  // room back to the client area, so nothing of it shows.
  DWORD style = WS_POPUP | WS_THICKFRAME | WS_MINIMIZEBOX | WS_SYSMENU | WS_CLIPCHILDREN;
  DWORD exStyle = taskbarEntry ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
  CreateWindowExW(exStyle, kClassName, L"", style, screenRect.left, screenRect.top, Width(screenRect),
                  Height(screenRect), nullptr, nullptr, host.Instance(), this);
  m_host.Attach(this);
}

Win32Surface::~Win32Surface() {
  *m_alive = false;
  m_host.Detach(this);
  if (m_hwnd != nullptr) {
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);  // nothing reaches this object any more
    DestroyWindow(m_hwnd);
  }
  DropIcon();
}

LRESULT CALLBACK Win32Surface::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32Surface*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->m_hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Surface*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  return self->OnMessage(message, wParam, lParam);
}

LRESULT Win32Surface::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Any call into the layer may destroy this surface: nothing after it.
  switch (message) {
    case WM_NCCALCSIZE: return 0;  // the client area is the whole window
    case WM_NCHITTEST: return HTCLIENT;  // the layer hit-tests its own chrome
    case WM_NCACTIVATE: return DefWindowProcW(m_hwnd, message, wParam, -1);  // no frame to repaint
    case WM_ERASEBKGND: return 1;  // the layer paints every pixel
    case WM_PAINT: OnPaint(); return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        ::SetCursor(m_host.Cursor());
        return TRUE;
      }
      break;
    case WM_MOUSEMOVE: OnMouseMessage(MouseKind::Move, lParam); return 0;
    case WM_MOUSELEAVE:
      m_tracking = false;
      m_events.OnMouse(MouseKind::Leave, m_host.CursorPos());
      return 0;
    case WM_LBUTTONDOWN: OnMouseMessage(MouseKind::LeftDown, lParam); return 0;
    case WM_LBUTTONDBLCLK: {
      // The second press of a double click is a press too, as every host
      // reports it: the layer gets both.
      std::weak_ptr<bool> alive = m_alive;
      OnMouseMessage(MouseKind::LeftDown, lParam);
      if (!alive.expired()) OnMouseMessage(MouseKind::LeftDouble, lParam);
      return 0;
    }
    case WM_LBUTTONUP: OnMouseMessage(MouseKind::LeftUp, lParam); return 0;
    case WM_RBUTTONDOWN: OnMouseMessage(MouseKind::RightDown, lParam); return 0;
    case WM_RBUTTONUP: OnMouseMessage(MouseKind::RightUp, lParam); return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: return OnKeyMessage(message, wParam, lParam);
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(*reinterpret_cast<const WINDOWPOS*>(lParam)); return 0;
    case WM_CLOSE: m_events.OnCloseRequest(); return 0;  // the program decides whether it closes
    case WM_ENTERSIZEMOVE:
    case WM_ENTERMENULOOP: SetTimer(m_hwnd, kPumpTimer, kPumpMs, nullptr); break;
    case WM_EXITSIZEMOVE:
    case WM_EXITMENULOOP: KillTimer(m_hwnd, kPumpTimer); break;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_DPICHANGED: {
      // The system's suggestion keeps the window's place on the new monitor.
      const RECT* r = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(m_hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_NCDESTROY: m_hwnd = nullptr; break;
    default: break;
  }
  return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

// ---- Placement and state ----

Rect Win32Surface::WindowRect() const {
  RECT r{};
  GetWindowRect(m_hwnd, &r);
  return Rect{r.left, r.top, r.right, r.bottom};
}

void Win32Surface::Place(const Rect& screenRect) {
  m_requested = screenRect;
  // A minimized window takes its place when it comes back.
  if (m_iconic || WindowRect() == screenRect) return;
  Own([&] {
    SetWindowPos(m_hwnd, nullptr, screenRect.left, screenRect.top, Width(screenRect), Height(screenRect),
                 SWP_NOZORDER | SWP_NOACTIVATE);
  });
}

void Win32Surface::Show(SurfaceState state) {
  SurfaceState before = m_state;
  m_state = state;
  Own([&] {
    switch (state) {
      case SurfaceState::Hidden: ShowWindow(m_hwnd, SW_HIDE); return;
      case SurfaceState::Minimized: ShowWindow(m_hwnd, before == SurfaceState::Hidden ? SW_SHOWMINNOACTIVE : SW_MINIMIZE); return;
      case SurfaceState::Normal:
      case SurfaceState::Maximized:
        // Maximized is the layer's own placement on the work area.
        if (IsIconic(m_hwnd)) ShowWindow(m_hwnd, SW_RESTORE);
        m_iconic = false;
        if (!(WindowRect() == m_requested))
          SetWindowPos(m_hwnd, nullptr, m_requested.left, m_requested.top, Width(m_requested), Height(m_requested),
                       SWP_NOZORDER | SWP_NOACTIVATE);
        if (before == SurfaceState::Hidden) ShowWindow(m_hwnd, SW_SHOW);
        SetForegroundWindow(m_hwnd);
        return;
    }
  });
  m_iconic = IsIconic(m_hwnd) != FALSE;
}

void Win32Surface::OnWindowPosChanged(const WINDOWPOS&) {
  bool iconic = IsIconic(m_hwnd) != FALSE;
  if (m_placing || m_state == SurfaceState::Hidden) {
    m_iconic = iconic;
    return;
  }
  // Only what the user or the system did; the layer knows its own requests.
  if (iconic != m_iconic) {
    m_iconic = iconic;
    if (iconic && m_state != SurfaceState::Minimized) {
      m_events.OnChanged(m_requested, SurfaceChange::Minimized);
      return;
    }
    if (!iconic && m_state == SurfaceState::Minimized) {
      m_requested = WindowRect();
      m_events.OnChanged(m_requested, SurfaceChange::Restored);
      return;
    }
  }
  if (iconic) return;
  Rect now = WindowRect();
  if (now == m_requested) return;
  m_requested = now;
  m_events.OnChanged(now, SurfaceChange::Placed);
}

void Win32Surface::SetTitle(const std::u16string& title) {
  SetWindowTextW(m_hwnd, Wide(title));
}

void Win32Surface::SetIcon(const PicturePtr& icon) {
  HICON made = icon ? Win32Painter::IconOf(*icon) : nullptr;
  SendMessageW(m_hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(made));
  SendMessageW(m_hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(made));
  DropIcon();
  m_icon = made;
}

void Win32Surface::DropIcon() {
  if (m_icon != nullptr) DestroyIcon(std::exchange(m_icon, nullptr));
}

// ---- Painting ----

void Win32Surface::Invalidate(const Rect& clientRect) {
  if (clientRect.right <= clientRect.left || clientRect.bottom <= clientRect.top) return;
  RECT r{clientRect.left, clientRect.top, clientRect.right, clientRect.bottom};
  InvalidateRect(m_hwnd, &r, FALSE);
}

void Win32Surface::OnPaint() {
  HWND hwnd = m_hwnd;
  PAINTSTRUCT ps;
  HDC screen = BeginPaint(hwnd, &ps);
  RECT rc = ps.rcPaint;
  if (rc.right > rc.left && rc.bottom > rc.top) {
    // Drawn off screen, then shown at once: no flicker while the layer paints.
    Win32Painter painter(screen, rc);
    std::weak_ptr<bool> alive = m_alive;
    m_events.OnPaint(painter, Rect{rc.left, rc.top, rc.right, rc.bottom});
    if (!alive.expired()) painter.Present();
  }
  EndPaint(hwnd, &ps);
}

// ---- Pointer ----

void Win32Surface::OnMouseMessage(MouseKind kind, LPARAM lParam) {
  if (kind == MouseKind::Move && !m_tracking) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hwnd, 0};
    m_tracking = TrackMouseEvent(&track) != FALSE;
  }
  POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientToScreen(m_hwnd, &pt);
  Win32Host& host = m_host;
  host.BeginInput(Point{pt.x, pt.y});
  m_events.OnMouse(kind, Point{pt.x, pt.y});
  host.EndInput();
}

bool Win32Surface::ButtonHeld() const {
  // The layer starts a move or resize a little after the press, from its
  // queue: only while that press's button is still down, both as far as the
  // input handled so far tells (not a later press, while a box was up) and
  // on the device now (not a click already over).
  int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return (GetKeyState(button) & 0x8000) != 0 && (GetAsyncKeyState(button) & 0x8000) != 0;
}

void Win32Surface::BeginMove(Point screen) {
  if (!ButtonHeld()) return;
  ReleaseCapture();
  SendMessageW(m_hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, MAKELPARAM(screen.x, screen.y));
}

void Win32Surface::BeginResize(ResizeEdge edge, Point screen) {
  if (!ButtonHeld()) return;
  ReleaseCapture();
  SendMessageW(m_hwnd, WM_SYSCOMMAND, SC_SIZE + SizeCommandOf(edge), MAKELPARAM(screen.x, screen.y));
}

void Win32Surface::OnTimer(WPARAM id) {
  if (id != kPumpTimer || m_host.GetLoop() == nullptr) return;
  m_host.GetLoop()->Pump();
}

// ---- Keyboard and focus ----

LRESULT Win32Surface::OnKeyMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  bool repeat = down && (lParam & (1 << 30)) != 0;
  bool system = message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
  HWND hwnd = m_hwnd;
  std::weak_ptr<bool> alive = m_alive;
  m_events.OnKey(static_cast<KeyCode>(wParam), down, repeat);
  // Alt+F4 and Alt+Space stay the system's: the close request, the window menu.
  if (system && !alive.expired() && (wParam == VK_F4 || wParam == VK_SPACE))
    return DefWindowProcW(hwnd, message, wParam, lParam);
  return 0;
}

bool Win32Surface::PageKey(MSG& msg) {
  for (HWND h = msg.hwnd; h != nullptr && h != m_hwnd; h = GetParent(h)) {
    auto it = m_pages.find(h);
    if (it == m_pages.end()) continue;
    Page page = it->second;
    bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    bool repeat = down && (msg.lParam & (1 << 30)) != 0;
    std::weak_ptr<bool> alive = m_alive;
    if (page.events->OnKey(static_cast<KeyCode>(msg.wParam), down, repeat)) return true;
    // The program may have closed the page meanwhile: then the key has no target.
    if (alive.expired() || m_pages.count(h) == 0) return true;
    return page.keys != nullptr && page.keys->TranslateAccelerator(msg);
  }
  return false;
}

void Win32Surface::TakeFocus() { SetFocus(m_hwnd); }

bool Win32Surface::ShowsAt(Point screen) {
  HWND under = WindowFromPoint(POINT{screen.x, screen.y});
  return under != nullptr && GetAncestor(under, GA_ROOT) == m_hwnd;
}

// ---- Pages ----

std::unique_ptr<WebView> Win32Surface::CreateWebView(WebViewEvents& events, WindowId window) {
  return MakeWin32WebView(*this, events, window);
}

void Win32Surface::AddPage(HWND page, WebViewEvents& events, Win32PageKeys* keys) {
  m_pages[page] = Page{&events, keys};
}

void Win32Surface::RemovePage(HWND page) { m_pages.erase(page); }

}  // namespace zhost
