// The Windows host's shell services on their own, with a sink that prints
// what they report and answer. Driven under Wine by test_win32_shell.py,
// which sends real input and reads the lines.
//
//   win32_shell_check tray           an icon in the notification area; its
//                                    events are handled from a queue, as the
//                                    layer does: a right press opens the menu
//                                    "显示主窗口" / "退出", a double click or
//                                    the first entry shows the owner window,
//                                    "退出" ends the program
//   win32_shell_check lose ID        takes the tray icon ID of the other
//                                    process out of the notification area and
//                                    broadcasts TaskbarCreated, as a new
//                                    Explorer would
//   win32_shell_check box TYPE...    one box after another over a shown window;
//                                    TYPE is ok, okcancel or yesno
//   win32_shell_check open ADDRESS...
//   win32_shell_check cache ADDRESS  the cache folder, and what dropping the
//                                    web cache leaves of a cached ADDRESS and
//                                    of a cookie of it
//
// Lines: "tray added ID|none", "tray EVENT", "update 1|0", "picture 1|0", "menu COMMAND",
// "shown", "box ANSWER", "open 1|0 ADDRESS", "cache FOLDER", "entry
// present|gone|kept", "cookie kept|gone", "lost ID", "done".
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Win32Shell.h"
#include "Win32Text.h"
#include "host/Text.h"

#include <shellapi.h>
#include <wininet.h>

namespace {

using zhost::FromWide;
using zhost::Utf8;
using zhost::Wide;

void Print(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

constexpr UINT kTrayEvent = WM_APP + 7;
constexpr unsigned kShow = 1001;
constexpr unsigned kExit = 1002;

// The owner of boxes and menus: a plain window, standing for the launcher's.
class OwnerSurface final : public zhost::Surface {
 public:
  explicit OwnerSurface(HWND window) : m_hWnd(window) {}
  HWND Window() const { return m_hWnd; }
  void Place(const zhost::Rect&) override {}
  void Show(zhost::SurfaceState) override {}
  void SetTitle(const std::u16string&) override {}
  void SetIcon(const zhost::PicturePtr&) override {}
  void Invalidate(const zhost::Rect&) override {}
  void BeginMove(zhost::Point) override {}
  void BeginResize(zhost::ResizeEdge, zhost::Point) override {}
  void TakeFocus() override {}
  bool ShowsAt(zhost::Point) override { return false; }
  std::unique_ptr<zhost::WebView> CreateWebView(zhost::WebViewEvents&, zhost::WindowId) override { return nullptr; }

 private:
  HWND m_hWnd;
};

HWND CreateOwner(const wchar_t* title) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hbrBackground = CreateSolidBrush(RGB(0x36, 0xBE, 0xFA));
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpszClassName = L"ShellCheckOwner";
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, windowClass.lpszClassName, title, WS_OVERLAPPEDWINDOW, 100, 100, 400, 200, nullptr,
                         nullptr, windowClass.hInstance, nullptr);
}

std::unique_ptr<zhost::Win32Shell> MakeShell() {
  return std::make_unique<zhost::Win32Shell>(
      [](zhost::Surface* surface) { return static_cast<OwnerSurface*>(surface)->Window(); });
}

const char* EventName(zhost::TrayEvent event) {
  switch (event) {
    case zhost::TrayEvent::LeftDown: return "left-down";
    case zhost::TrayEvent::LeftUp: return "left-up";
    case zhost::TrayEvent::LeftDouble: return "left-double";
    case zhost::TrayEvent::RightDown: return "right-down";
    case zhost::TrayEvent::RightUp: return "right-up";
    case zhost::TrayEvent::Move: return "move";
  }
  return "?";
}

// Queues the icon's events for the loop, as the layer posts its callback message.
class QueueingEvents final : public zhost::TrayEvents {
 public:
  void OnTrayEvent(zhost::TrayEvent event) override {
    PostThreadMessageW(GetCurrentThreadId(), kTrayEvent, static_cast<WPARAM>(event), 0);
  }
};

// A picture in four colours, so that a tray showing it can be told apart;
// with `first`, a plain one, which the icon starts with.
zhost::PicturePtr CheckPicture(bool first) {
  auto picture = std::make_shared<zhost::Picture>();
  picture->width = picture->height = 16;
  const std::uint32_t colours[4] = {0xFF36BEFAu, 0xFFFF0000u, 0xFF00C000u, 0xFFFFFFFFu};  // premultiplied ARGB
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) picture->pixels.push_back(first ? 0xFF808080u : colours[(y / 8) * 2 + x / 8]);
  return picture;
}

int RunTray() {
  HWND owner = CreateOwner(L"shell check tray");
  OwnerSurface surface(owner);
  auto shell = MakeShell();
  QueueingEvents events;
  std::unique_ptr<zhost::TrayIcon> icon = shell->AddTrayIcon(events, u"Zimbrel 托盘", CheckPicture(true));
  if (icon == nullptr) {
    Print("tray added none");
    return 1;
  }
  // The icon has one id, the first.
  Print("tray added 1");
  // Nothing new: the icon keeps its tip and picture, and is still there.
  Print(std::string("update ") + (icon->Update(u"", nullptr) ? "1" : "0"));
  // The picture changes once the tray had a moment to dock the icon.
  SetTimer(nullptr, 0, 1500, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.hwnd == nullptr && msg.message == WM_TIMER) {
      KillTimer(nullptr, msg.wParam);
      Print(std::string("picture ") + (icon->Update(u"", CheckPicture(false)) ? "1" : "0"));
      continue;
    }
    if (msg.hwnd == nullptr && msg.message == kTrayEvent) {
      auto event = static_cast<zhost::TrayEvent>(msg.wParam);
      Print(std::string("tray ") + EventName(event));
      bool show = event == zhost::TrayEvent::LeftDouble;
      if (event == zhost::TrayEvent::RightDown) {
        POINT at;
        GetCursorPos(&at);
        unsigned chosen = shell->PopupMenu(&surface, {{kShow, u"显示主窗口"}, {0, u""}, {kExit, u"退出"}},
                                           zhost::Point{at.x, at.y});
        Print("menu " + std::to_string(chosen));
        if (chosen == kExit) break;
        show = chosen == kShow;
      }
      if (show) {
        ShowWindow(owner, SW_SHOWNORMAL);
        Print("shown");
      }
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  icon.reset();
  shell.reset();
  DestroyWindow(owner);
  Print("done");
  return 0;
}

int RunLose(const wchar_t* id) {
  HWND tray = FindWindowW(L"ZimbrelTrayWindow", nullptr);
  if (tray == nullptr) return 1;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = tray;
  data.uID = static_cast<UINT>(_wtoi(id));
  bool removed = Shell_NotifyIconW(NIM_DELETE, &data) != FALSE;
  DWORD_PTR result = 0;
  SendMessageTimeoutW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0, SMTO_ABORTIFHUNG, 5000,
                      &result);
  Print(std::string("lost ") + (removed ? "1" : "0"));
  return removed ? 0 : 1;
}

int RunBoxes(int count, wchar_t** types) {
  HWND owner = CreateOwner(L"shell check boxes");
  ShowWindow(owner, SW_SHOWNORMAL);
  OwnerSurface surface(owner);
  auto shell = MakeShell();
  for (int i = 0; i < count; ++i) {
    std::wstring type = types[i];
    zhost::BoxType box;
    box.buttons = type == L"okcancel" ? zhost::BoxType::Buttons::OkCancel
                  : type == L"yesno"  ? zhost::BoxType::Buttons::YesNo
                                      : zhost::BoxType::Buttons::Ok;
    box.icon = zhost::BoxType::Icon::Question;
    zhost::BoxAnswer answer = shell->MessageBox(&surface, u"确定要清除缓存吗？", u"Zimbrel 提示", box);
    const char* names[] = {"ok", "cancel", "yes", "no"};
    Print(std::string("box ") + names[static_cast<int>(answer)]);
  }
  DestroyWindow(owner);
  Print("done");
  return 0;
}

int RunOpen(int count, wchar_t** addresses) {
  auto shell = MakeShell();
  for (int i = 0; i < count; ++i) {
    std::u16string address = FromWide(addresses[i]);
    Print(std::string("open ") + (shell->OpenExternal(address) ? "1 " : "0 ") + Utf8(address));
  }
  Print("done");
  return 0;
}

bool Cached(const wchar_t* address) {
  DWORD size = 0;
  return GetUrlCacheEntryInfoW(address, nullptr, &size) || GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

int RunCache(const wchar_t* address) {
  auto shell = MakeShell();
  Print("cache " + Utf8(shell->CacheFolder()));
  // An entry as the control's downloads leave one, and a cookie of the same site.
  wchar_t file[MAX_PATH] = {};
  if (!CreateUrlCacheEntryW(address, 0, L"html", file, 0)) return 1;
  HANDLE handle = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(handle, "<p>cached</p>", 13, &written, nullptr);
  CloseHandle(handle);
  FILETIME none{};
  if (!CommitUrlCacheEntryW(address, file, none, none, NORMAL_CACHE_ENTRY, nullptr, 0, nullptr, nullptr)) return 1;
  if (!InternetSetCookieW(address, nullptr, L"kept=1; expires=Sat, 01-Jan-2050 00:00:00 GMT")) return 1;
  Print(std::string("entry ") + (Cached(address) ? "present" : "gone"));
  shell->DropWebMemoryCache();
  Print(std::string("entry ") + (Cached(address) ? "kept" : "gone"));
  wchar_t cookie[256] = {};
  DWORD length = static_cast<DWORD>(std::size(cookie));
  bool kept = InternetGetCookieW(address, nullptr, cookie, &length) && std::wstring(cookie).find(L"kept=1") != std::wstring::npos;
  Print(std::string("cookie ") + (kept ? "kept" : "gone"));
  Print("done");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"tray") return RunTray();
  if (mode == L"lose" && argc == 3) return RunLose(argv[2]);
  if (mode == L"box") return RunBoxes(argc - 2, argv + 2);
  if (mode == L"open") return RunOpen(argc - 2, argv + 2);
  if (mode == L"cache" && argc == 3) return RunCache(argv[2]);
  std::fprintf(stderr, "usage: win32_shell_check tray | lose ID | box TYPE... | open ADDRESS... | cache ADDRESS\n");
  return 2;
}
