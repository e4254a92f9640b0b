// The Windows host's shell services that the program cannot be made to use
// under Wine, where no page is ever rendered, with a sink that prints what
// they answer. Driven by test_win_shell.py, which sends real input and reads
// the lines; the tray icon and its menu are tested on zimbrel.exe itself.
//
//   win32_shell_check lose ID        takes the tray icon ID of the running
//                                    program out of the notification area and
//                                    broadcasts TaskbarCreated, as a new
//                                    Explorer would
//   win32_shell_check box TYPE...    one box after another, without an owner;
//                                    TYPE is ok, okcancel or yesno
//   win32_shell_check open ADDRESS...
//   win32_shell_check cache ADDRESS  the cache folder, and what dropping the
//                                    web cache leaves of a cached ADDRESS and
//                                    of a cookie of it
//   win32_shell_check dpi DPI        tells the running program's main window
//                                    it is now on a monitor of DPI, with the
//                                    rectangle the system would suggest (its
//                                    size scaled), as Windows does when a
//                                    window moves to another monitor
//
// Lines: "box ANSWER", "open 1|0 ADDRESS", "cache FOLDER", "entry
// present|gone|kept", "cookie kept|gone", "lost 1|0", "dpi OLD NEW", "done".
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Win32Host.h"
#include "Win32Shell.h"
#include "host/Text.h"
#include "host/WideText.h"

#include <shellapi.h>
#include <wininet.h>

namespace {

using zhost::FromWide;
using zhost::Utf8;

void Print(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::unique_ptr<zhost::Shell> MakeShell() {
  static zhost::Win32Host host(GetModuleHandleW(nullptr));
  return std::make_unique<zhost::Win32Shell>(host);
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
  auto shell = MakeShell();
  for (int i = 0; i < count; ++i) {
    std::wstring type = types[i];
    zhost::BoxType box;
    box.buttons = type == L"okcancel" ? zhost::BoxType::Buttons::OkCancel
                  : type == L"yesno"  ? zhost::BoxType::Buttons::YesNo
                                      : zhost::BoxType::Buttons::Ok;
    box.icon = zhost::BoxType::Icon::Question;
    zhost::BoxAnswer answer = shell->MessageBox(nullptr, u"确定要清除缓存吗？", u"Zimbrel 提示", box);
    const char* names[] = {"ok", "cancel", "yes", "no"};
    Print(std::string("box ") + names[static_cast<int>(answer)]);
  }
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

int RunDpi(const wchar_t* value) {
  HWND main = FindWindowW(L"ZimbrelSurface", L"Tolvo\u661f\u6f9c");
  UINT dpi = static_cast<UINT>(_wtoi(value));
  if (main == nullptr || dpi < 96) return 1;
  UINT old = GetDpiForWindow(main);
  RECT r{};
  GetWindowRect(main, &r);
  RECT suggested{r.left, r.top, r.left + MulDiv(r.right - r.left, static_cast<int>(dpi), static_cast<int>(old)),
                 r.top + MulDiv(r.bottom - r.top, static_cast<int>(dpi), static_cast<int>(old))};
  // The rectangle the message points to must lie in the program's memory.
  DWORD pid = 0;
  GetWindowThreadProcessId(main, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
  if (process == nullptr) return 1;
  void* there = VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  bool sent = there != nullptr && WriteProcessMemory(process, there, &suggested, sizeof suggested, nullptr) &&
              SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(there)) == 0;
  if (there != nullptr) VirtualFreeEx(process, there, 0, MEM_RELEASE);
  CloseHandle(process);
  Print("dpi " + std::to_string(old) + " " + std::to_string(dpi));
  return sent ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"lose" && argc == 3) return RunLose(argv[2]);
  if (mode == L"box") return RunBoxes(argc - 2, argv + 2);
  if (mode == L"open") return RunOpen(argc - 2, argv + 2);
  if (mode == L"cache" && argc == 3) return RunCache(argv[2]);
  if (mode == L"dpi" && argc == 3) return RunDpi(argv[2]);
  std::fprintf(stderr, "usage: win32_shell_check lose ID | box TYPE... | open ADDRESS... | cache ADDRESS | dpi DPI\n");
  return 2;
}
