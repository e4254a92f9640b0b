#include "Win32Shell.h"

#include "Win32ComRef.h"

#include <string>
#include <vector>

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <urlmon.h>
#include <wininet.h>

#include "host/WideText.h"

#include "Win32Factories.h"
#include "Win32Surface.h"

namespace zhost {

std::unique_ptr<Shell> MakeWin32Shell(Win32Host&) { return std::make_unique<Win32Shell>(); }

namespace {

// Every surface of the layer is one of the host's windows.
HWND WindowOf(Surface* surface) { return surface != nullptr ? static_cast<Win32Surface*>(surface)->Window() : nullptr; }

UINT StyleOf(BoxType type) {
  UINT style = 0;
  switch (type.buttons) {
    case BoxType::Buttons::Ok: style = MB_OK; break;
    case BoxType::Buttons::OkCancel: style = MB_OKCANCEL; break;
    case BoxType::Buttons::YesNo: style = MB_YESNO; break;
  }
  switch (type.icon) {
    case BoxType::Icon::Error: style |= MB_ICONERROR; break;
    case BoxType::Icon::Question: style |= MB_ICONQUESTION; break;
    case BoxType::Icon::Warning: style |= MB_ICONWARNING; break;
    case BoxType::Icon::Information: style |= MB_ICONINFORMATION; break;
    case BoxType::Icon::None: break;
  }
  return style;
}

BoxAnswer AnswerOf(int answer, BoxType::Buttons buttons) {
  // However it closed: Escape on such a box answers IDOK on Windows, IDCANCEL under Wine.
  if (buttons == BoxType::Buttons::Ok) return BoxAnswer::Ok;
  switch (answer) {
    case IDOK: return BoxAnswer::Ok;
    case IDCANCEL: return BoxAnswer::Cancel;
    case IDYES: return BoxAnswer::Yes;
    case IDNO: return BoxAnswer::No;
    default:
      return BoxAnswer::Cancel;  // no box could be shown
  }
}

// The address as the system's URL parser writes it, when it is http or
// https with a host; empty otherwise.
std::wstring WebAddress(const std::u16string& address) {
  ComRef<IUri> uri;
  if (!uri.Took(CreateUri(Wide(address), Uri_CREATE_CANONICALIZE | Uri_CREATE_NO_DECODE_EXTRA_INFO, 0, uri.Out())))
    return {};
  std::wstring canonical;
  DWORD scheme = URL_SCHEME_INVALID;
  BSTR host = nullptr;
  if (SUCCEEDED(uri->GetScheme(&scheme)) && (scheme == URL_SCHEME_HTTP || scheme == URL_SCHEME_HTTPS) &&
      uri->GetHost(&host) == S_OK && SysStringLen(host) > 0) {
    BSTR absolute = nullptr;
    if (uri->GetAbsoluteUri(&absolute) == S_OK) canonical.assign(absolute, SysStringLen(absolute));
    SysFreeString(absolute);
  }
  SysFreeString(host);
  return canonical;
}

}  // namespace

BoxAnswer Win32Shell::MessageBox(Surface* owner, const std::u16string& text, const std::u16string& caption,
                                 BoxType type) {
  HWND window = WindowOf(owner);
  // Without an owner the box still stops input to all of the program's
  // windows, as a modal box over them.
  UINT style = StyleOf(type) | MB_SETFOREGROUND | (window == nullptr ? MB_TASKMODAL : MB_APPLMODAL);
  return AnswerOf(MessageBoxW(window, Wide(text), Wide(caption), style), type.buttons);
}

unsigned Win32Shell::PopupMenu(Surface* owner, const std::vector<MenuItem>& items, Point screen) {
  HWND window = WindowOf(owner);
  if (window == nullptr) window = m_tray.Window();
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr || window == nullptr) {
    if (menu != nullptr) DestroyMenu(menu);
    return 0;
  }
  for (const MenuItem& item : items) {
    if (item.command == 0) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    else AppendMenuW(menu, MF_STRING, item.command, Wide(item.text));
  }
  // Opened from the notification area: unless its owner is the foreground
  // window, the menu stays up when the user clicks elsewhere; and the
  // message posted after it lets the next one open at the first click.
  SetForegroundWindow(window);
  UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
  BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_TOPALIGN | align, screen.x,
                               screen.y, 0, window, nullptr);
  PostMessageW(window, WM_NULL, 0, 0);
  DestroyMenu(menu);
  return chosen > 0 ? static_cast<unsigned>(chosen) : 0;
}

bool Win32Shell::OpenExternal(const std::u16string& address) {
  std::wstring web = WebAddress(address);
  if (web.empty()) return false;
  auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", web.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

std::unique_ptr<TrayIcon> Win32Shell::AddTrayIcon(TrayEvents& events, const std::u16string& tip,
                                                  const PicturePtr& icon) {
  return m_tray.Add(events, tip, icon);
}

// The WebBrowser control caches in the user's Internet cache folder. Its
// names never hold "\" or "/", so the system's path, "\" between folders,
// is already in the layer's file-name form.
std::u16string Win32Shell::CacheFolder() {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_INTERNET_CACHE, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return FromWide(path);
}

// The control keeps no memory cache a program can reach; what it does keep
// is WinINet's index of the cache, whose entries would still name the files
// just deleted. The entries of the content cache go, so that pages load
// from the network again; cookies and history are other entries and stay.
void Win32Shell::DropWebMemoryCache() {
  std::vector<BYTE> buffer(4096);
  // One call of the walk, with a buffer grown until the entry fits.
  auto fetch = [&buffer](const auto& call) {
    for (;;) {
      DWORD size = static_cast<DWORD>(buffer.size());
      if (call(reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(buffer.data()), &size)) return true;
      if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;  // the end, or an empty cache
      buffer.resize(size);
    }
  };
  HANDLE find = nullptr;
  std::vector<std::wstring> addresses;
  bool more = fetch([&find](INTERNET_CACHE_ENTRY_INFOW* entry, DWORD* size) {
    find = FindFirstUrlCacheEntryW(nullptr, entry, size);
    return find != nullptr;
  });
  while (more) {
    const auto* entry = reinterpret_cast<const INTERNET_CACHE_ENTRY_INFOW*>(buffer.data());
    if ((entry->CacheEntryType & (COOKIE_CACHE_ENTRY | URLHISTORY_CACHE_ENTRY)) == 0 && entry->lpszSourceUrlName)
      addresses.emplace_back(entry->lpszSourceUrlName);
    more = fetch([find](INTERNET_CACHE_ENTRY_INFOW* next, DWORD* size) {
      return FindNextUrlCacheEntryW(find, next, size) != FALSE;
    });
  }
  if (find != nullptr) FindCloseUrlCache(find);
  // Deleted after the walk, which might otherwise skip entries.
  for (const std::wstring& address : addresses) DeleteUrlCacheEntryW(address.c_str());
}

}  // namespace zhost
