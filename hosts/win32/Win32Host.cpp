#include "Win32Host.h"

#include <algorithm>
#include <climits>

#include "UrlOrigin.h"
#include "Win32Painter.h"
#include "Win32Factories.h"
#include "Win32Surface.h"

namespace zhost {

namespace {

LPCWSTR CursorId(CursorShape shape) {
  switch (shape) {
    case CursorShape::Hand: return IDC_HAND;
    case CursorShape::SizeWE: return IDC_SIZEWE;
    case CursorShape::SizeNS: return IDC_SIZENS;
    case CursorShape::SizeNWSE: return IDC_SIZENWSE;
    case CursorShape::SizeNESW: return IDC_SIZENESW;
    case CursorShape::Arrow: break;
  }
  return IDC_ARROW;
}

bool IsInput(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || (message >= WM_KEYFIRST && message <= WM_KEYLAST);
}

bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

}  // namespace

Win32Host::Win32Host(HINSTANCE instance)
    : m_instance(instance), m_wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)), m_cursor(LoadCursorW(nullptr, IDC_ARROW)) {
  QueryPerformanceFrequency(&m_frequency);
  Win32Surface::Register(instance);
}

// The layer lets go of its surfaces, views and icons before its host goes.
Win32Host::~Win32Host() {
  m_shell.reset();
  CloseHandle(m_wake);
}

// ---- Time and loop ----

std::int64_t Win32Host::NowMs() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<std::int64_t>(now.QuadPart / m_frequency.QuadPart * 1000 +
                                   now.QuadPart % m_frequency.QuadPart * 1000 / m_frequency.QuadPart);
}

bool Win32Host::WaitForWork(std::int64_t dueMs) {
  // One wait for input, a Wake() or the layer's next timer, then everything
  // the system has queued. Nothing runs on its own while the program is idle.
  DWORD timeout = INFINITE;
  if (dueMs >= 0) timeout = static_cast<DWORD>(std::clamp<std::int64_t>(dueMs - NowMs(), 0, INT_MAX));
  MsgWaitForMultipleObjectsEx(1, &m_wake, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The layer ends its loop itself; a quit from outside still stops it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    Deliver(msg);
    // The layer handles an input before the next one is taken from the
    // system: a move or resize it starts begins where its press was (the
    // system starts it from the last message's position).
    if (IsInput(msg.message)) break;
  }
  return true;
}

void Win32Host::Deliver(MSG& msg) {
  // The program's key filter runs first for every key bound for a page;
  // what it lets through goes to the page's control, then to its window.
  if (IsKeyMessage(msg.message) && msg.hwnd != nullptr) {
    HWND top = GetAncestor(msg.hwnd, GA_ROOT);
    Win32Surface* surface = Win32Surface::Of(top);
    if (surface != nullptr && msg.hwnd != top && surface->PageKey(msg)) return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void Win32Host::Wake() { SetEvent(m_wake); }

// ---- Screen ----

HMONITOR Win32Host::Monitor() const {
  for (Win32Surface* surface : m_surfaces)
    if (surface->Window() != nullptr) return MonitorFromWindow(surface->Window(), MONITOR_DEFAULTTOPRIMARY);
  return MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
}

Rect Win32Host::ScreenRect() {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(Monitor(), &info)) return Rect{};
  return Rect{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom};
}

Rect Win32Host::WorkArea() {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(Monitor(), &info)) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return Rect{work.left, work.top, work.right, work.bottom};
  }
  return Rect{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

Point Win32Host::CursorPos() {
  if (m_inInput) return m_input;
  POINT pt{};
  GetCursorPos(&pt);
  return Point{pt.x, pt.y};
}

void Win32Host::SetCursor(CursorShape shape) {
  auto it = m_cursors.find(shape);
  if (it == m_cursors.end()) it = m_cursors.emplace(shape, LoadCursorW(nullptr, CursorId(shape))).first;
  m_cursor = it->second;
  // Shown at once when the pointer is over one of ours; WM_SETCURSOR keeps it.
  POINT pt{};
  GetCursorPos(&pt);
  HWND under = WindowFromPoint(pt);
  if (under != nullptr && Win32Surface::Of(GetAncestor(under, GA_ROOT)) != nullptr) ::SetCursor(m_cursor);
}

FontMetrics Win32Host::MeasureFont(const FontSpec& font) { return Win32Painter::Measure(font); }

// ---- Surfaces and shell ----

std::unique_ptr<Surface> Win32Host::CreateSurface(SurfaceEvents& events, const Rect& screenRect, bool taskbarEntry,
                                                  WindowId) {
  return std::make_unique<Win32Surface>(*this, events, screenRect, taskbarEntry);
}

void Win32Host::Detach(Win32Surface* surface) { std::erase(m_surfaces, surface); }

Shell& Win32Host::GetShell() {
  if (!m_shell) m_shell = MakeWin32Shell(*this);
  return *m_shell;
}

std::u16string Win32Host::OriginOf(const std::u16string& url) { return UrlOrigin(url); }

}  // namespace zhost
