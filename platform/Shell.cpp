#include "Shell.h"

#include <algorithm>
#include <cstdarg>
#include <map>
#include <string>
#include <utility>

#include "ClassProcs.h"
#include "Resources.h"
#include "WindowSystem.h"

namespace {
zplat::WindowSystem& Ws() { return zplat::WindowSystem::Get(); }

// Icons added to the notification area: (owner, id) -> callback message.
std::map<std::pair<HWND, unsigned>, UINT>& TrayIcons() {
  static std::map<std::pair<HWND, unsigned>, UINT> icons;
  return icons;
}
}  // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR, LPCWSTR, INT) {
  if (lpFile == nullptr) return reinterpret_cast<HINSTANCE>(2);
  if (lpOperation != nullptr && std::u16string(lpOperation) != u"open") return reinterpret_cast<HINSTANCE>(31);
  return reinterpret_cast<HINSTANCE>(Ws().Host().OpenExternal(lpFile) ? 42 : 2);
}

int wnsprintfW(LPWSTR pszDest, int cchDest, LPCWSTR pszFmt, ...) {
  if (pszDest == nullptr || cchDest <= 0 || pszFmt == nullptr) return -1;
  std::u16string out;
  va_list ap;
  va_start(ap, pszFmt);
  for (const WCHAR* p = pszFmt; *p != 0; ++p) {
    if (*p != u'%') {
      out.push_back(*p);
      continue;
    }
    ++p;
    if (*p == u's') {
      const WCHAR* s = va_arg(ap, const WCHAR*);
      out += s != nullptr ? s : u"(null)";
    } else if (*p == u'd') {
      for (char c : std::to_string(va_arg(ap, int))) out.push_back(static_cast<WCHAR>(c));
    } else if (*p == u'%') {
      out.push_back(u'%');
    } else {
      if (*p == 0) break;
      out.push_back(u'%');
      out.push_back(*p);
    }
  }
  va_end(ap);
  size_t n = std::min(out.size(), static_cast<size_t>(cchDest - 1));
  out.copy(pszDest, n);
  pszDest[n] = 0;
  return static_cast<int>(n);
}

BOOL Shell_NotifyIconW(DWORD dwMessage, NOTIFYICONDATAW* lpData) {
  if (lpData == nullptr || Ws().Find(lpData->hWnd) == nullptr) return FALSE;
  auto key = std::make_pair(lpData->hWnd, static_cast<unsigned>(lpData->uID));
  if (dwMessage == NIM_DELETE) {
    TrayIcons().erase(key);
    return Ws().Host().TrayRemove(lpData->hWnd, lpData->uID) ? TRUE : FALSE;
  }
  if (dwMessage != NIM_ADD && dwMessage != NIM_MODIFY) return FALSE;
  zhost::TrayIcon icon;
  icon.owner = lpData->hWnd;
  icon.id = lpData->uID;
  if ((lpData->uFlags & NIF_TIP) != 0) icon.tip = lpData->szTip;
  if ((lpData->uFlags & NIF_ICON) != 0) icon.icon = zplat::IconPicture(lpData->hIcon);
  TrayIcons()[key] = (lpData->uFlags & NIF_MESSAGE) != 0 ? lpData->uCallbackMessage : 0;
  return Ws().Host().TrayAdd(icon) ? TRUE : FALSE;
}

namespace zplat {
void TrayNotify(HWND owner, unsigned id, zhost::TrayEvent event) {
  auto it = TrayIcons().find(std::make_pair(owner, id));
  if (it == TrayIcons().end() || it->second == 0) return;
  UINT mouse = 0;
  switch (event) {
    case zhost::TrayEvent::LeftDown: mouse = WM_LBUTTONDOWN; break;
    case zhost::TrayEvent::LeftUp: mouse = WM_LBUTTONUP; break;
    case zhost::TrayEvent::LeftDouble: mouse = WM_LBUTTONDBLCLK; break;
    case zhost::TrayEvent::RightDown: mouse = WM_RBUTTONDOWN; break;
    case zhost::TrayEvent::RightUp: mouse = WM_RBUTTONUP; break;
    case zhost::TrayEvent::Move: mouse = WM_MOUSEMOVE; break;
  }
  Ws().Post(owner, it->second, id, static_cast<LPARAM>(mouse));
}
}  // namespace zplat

BOOL SHGetSpecialFolderPathW(HWND, LPWSTR pszPath, int csidl, BOOL) {
  if (pszPath == nullptr || csidl != CSIDL_INTERNET_CACHE) return FALSE;
  std::u16string folder = Ws().Host().CacheFolder();
  if (folder.empty() || folder.size() >= static_cast<size_t>(MAX_PATH)) return FALSE;
  folder.copy(pszPath, folder.size());
  pszPath[folder.size()] = 0;
  return TRUE;
}
