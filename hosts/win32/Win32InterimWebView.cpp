/*
 * Stands in for a page with a plain white child window of the surface. The constructor makes the
 * window and registers it with the surface, Place moves, shows or hides it, and the destructor
 * undoes the registration before the window goes. The window's user data leads WindowProc back to
 * the object.
 */
#include "Win32InterimWebView.h"

#include "Win32Host.h"
#include "Win32Parts.h"
#include "Win32Surface.h"

namespace zhost {

namespace {

constexpr wchar_t kClassName[] = L"ZimbrelInterimPage";

}  // namespace

std::unique_ptr<WebView> MakeWin32WebView(Win32Surface& surface, WebViewEvents& events, WindowId) {
  return std::make_unique<Win32InterimWebView>(surface, events);
}

Win32InterimWebView::Win32InterimWebView(Win32Surface& surface, WebViewEvents& events)
    : m_surface(surface), m_events(events) {
  HINSTANCE instance = surface.Host().Instance();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // The class is registered once per process, by the first view; later views find it here.
  if (!GetClassInfoExW(instance, kClassName, &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
  }
  m_hwnd = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, surface.Window(), nullptr,
                           instance, nullptr);
  // Messages sent during creation still find a null pointer and get the default handling.
  SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  m_surface.AddPage(m_hwnd, m_events);
}

Win32InterimWebView::~Win32InterimWebView() {
  m_surface.RemovePage(m_hwnd);
  // Cleared first, since DestroyWindow sends messages that must no longer reach this object.
  SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
  DestroyWindow(m_hwnd);
}

void Win32InterimWebView::Place(const Rect& rc, bool visible) {
  // An empty rectangle, such as left 10 and right 10, hides the window even when it is meant to be
  // visible.
  bool shown = visible && rc.right > rc.left && rc.bottom > rc.top;
  SetWindowPos(m_hwnd, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
               SWP_NOZORDER | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

LRESULT CALLBACK Win32InterimWebView::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Win32InterimWebView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self != nullptr && message == WM_LBUTTONDOWN) {
    // A click into the page gives it the keyboard, as a browser control does.
    SetFocus(hwnd);
    self->m_events.OnFocused();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace zhost
