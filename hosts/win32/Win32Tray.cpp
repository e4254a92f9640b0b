#include "Win32Tray.h"

#include <optional>

#include "Win32TrayIcon.h"

namespace zhost {

namespace {

constexpr const wchar_t* kClassName = L"ZimbrelTrayWindow";

std::optional<TrayEvent> EventOf(UINT mouseMessage) {
  switch (mouseMessage) {
    case WM_LBUTTONDOWN: return TrayEvent::LeftDown;
    case WM_LBUTTONUP: return TrayEvent::LeftUp;
    case WM_LBUTTONDBLCLK: return TrayEvent::LeftDouble;
    case WM_RBUTTONDOWN: return TrayEvent::RightDown;
    case WM_RBUTTONUP: return TrayEvent::RightUp;
    case WM_MOUSEMOVE: return TrayEvent::Move;
    default: return std::nullopt;  // middle button, balloons: the layer has no word for them
  }
}

}  // namespace

Win32Tray::~Win32Tray() {
  // Icons the layer still holds leave the notification area with the tray.
  for (auto& [id, icon] : m_icons) icon->Detach();
  m_icons.clear();
  if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
}

HWND Win32Tray::Window() {
  if (m_hWnd != nullptr) return m_hWnd;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  if (!GetClassInfoExW(instance, kClassName, &windowClass)) {
    windowClass = WNDCLASSEXW{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    if (RegisterClassExW(&windowClass) == 0) return nullptr;
  }
  m_taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  m_hWnd = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, this);
  // Explorer runs at medium integrity; a program run as administrator
  // would otherwise never hear of its restart.
  if (m_hWnd != nullptr && m_taskbarCreated != 0)
    ChangeWindowMessageFilterEx(m_hWnd, m_taskbarCreated, MSGFLT_ALLOW, nullptr);
  return m_hWnd;
}

std::unique_ptr<TrayIcon> Win32Tray::Add(TrayEvents& events, const std::u16string& tip, const PicturePtr& icon) {
  HWND window = Window();
  if (window == nullptr) return nullptr;
  UINT id = m_nextId++;
  auto added = std::make_unique<Win32TrayIcon>(*this, events, window, id, kCallbackMessage);
  m_icons[id] = added.get();
  if (!added->Update(tip, icon)) return nullptr;  // its destructor forgets the id
  return added;
}

LRESULT CALLBACK Win32Tray::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* tray = reinterpret_cast<Win32Tray*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  if (tray != nullptr) {
    if (message == kCallbackMessage) {
      tray->OnCallback(static_cast<UINT>(wParam), static_cast<UINT>(lParam));
      return 0;
    }
    if (message == tray->m_taskbarCreated && message != 0) {
      tray->OnTaskbarCreated();
      return 0;
    }
  }
  return DefWindowProcW(hWnd, message, wParam, lParam);
}

void Win32Tray::OnCallback(UINT id, UINT mouseMessage) {
  auto it = m_icons.find(id);
  std::optional<TrayEvent> event = EventOf(mouseMessage);
  if (it == m_icons.end() || !event) return;  // a late message of an icon that went
  // The layer may remove the icon in answer: nothing of it is touched after.
  it->second->Events().OnTrayEvent(*event);
}

void Win32Tray::OnTaskbarCreated() {
  // A new Explorer has an empty notification area.
  for (auto& [id, icon] : m_icons) icon->Add();
}

}  // namespace zhost
