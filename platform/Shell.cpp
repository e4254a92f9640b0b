/*
 * Carries shell requests to the host: opening addresses, notification-area icons and the cache
 * folder, plus a small bounded formatter. Each tray icon is a TrayEntry stored under its owner
 * window and id. The host reports events to that entry, which posts them to the owner's queue as
 * the callback message the owner chose. Entries last until NIM_DELETE or ForgetTrayIcons removes
 * them.
 */
#include "Shell.h"

#include <algorithm>
#include <cstdarg>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Resources.h"
#include "private/WindowSystem.h"

namespace {
zplat::WindowSystem& Ws() { return zplat::WindowSystem::Get(); }

// An icon in the notification area: its clicks come back to its owner as
// the callback message, with the mouse message as lParam.
class TrayEntry final : public zhost::TrayEvents {
 public:
  TrayEntry(HWND owner, unsigned id) : m_owner(owner), m_id(id) {}
  void OnTrayEvent(zhost::TrayEvent event) override;
  // Zero means the owner asked for no callback, and events are then dropped.
  UINT m_callback = 0;
  std::unique_ptr<zhost::TrayIcon> m_icon;

 private:
  HWND m_owner;
  unsigned m_id;
};

// The map owns the entries, and an entry owns its host icon, so erasing an entry also removes the
// icon.
std::map<std::pair<HWND, unsigned>, std::unique_ptr<TrayEntry>>& TrayIcons() {
  static std::map<std::pair<HWND, unsigned>, std::unique_ptr<TrayEntry>> icons;
  return icons;
}

void TrayEntry::OnTrayEvent(zhost::TrayEvent event) {
  if (m_callback == 0) return;
  UINT mouse = 0;
  switch (event) {
    case zhost::TrayEvent::LeftDown: mouse = WM_LBUTTONDOWN; break;
    case zhost::TrayEvent::LeftUp: mouse = WM_LBUTTONUP; break;
    case zhost::TrayEvent::LeftDouble: mouse = WM_LBUTTONDBLCLK; break;
    case zhost::TrayEvent::RightDown:
    case zhost::TrayEvent::MenuWanted: mouse = WM_RBUTTONDOWN; break;  // the program opens its menu there
    case zhost::TrayEvent::RightUp: mouse = WM_RBUTTONUP; break;
    case zhost::TrayEvent::Move: mouse = WM_MOUSEMOVE; break;
  }
  Ws().Post(m_owner, m_callback, m_id, static_cast<LPARAM>(mouse));
}
}  // namespace

// Results follow the rule that values above 32 mean success: 42 when the host opened it, 2 or 31
// on failure. A null operation counts as "open".
HINSTANCE ShellExecuteW(HWND, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR, LPCWSTR, INT) {
  if (lpFile == nullptr) return reinterpret_cast<HINSTANCE>(2);
  if (lpOperation != nullptr && std::u16string(lpOperation) != u"open") return reinterpret_cast<HINSTANCE>(31);
  return reinterpret_cast<HINSTANCE>(Ws().Host().GetShell().OpenExternal(lpFile) ? 42 : 2);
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
      // A lone % at the end of the format ends the output. An unknown code such as %x is copied as
      // it stands and consumes no argument.
      if (*p == 0) break;
      out.push_back(u'%');
      out.push_back(*p);
    }
  }
  va_end(ap);
  // One unit is kept for the terminator. With a capacity of 5, "abcdefg" becomes "abcd" and the
  // result is 4, the length written rather than the length needed.
  size_t n = std::min(out.size(), static_cast<size_t>(cchDest - 1));
  out.copy(pszDest, n);
  pszDest[n] = 0;
  return static_cast<int>(n);
}

BOOL Shell_NotifyIconW(DWORD dwMessage, NOTIFYICONDATAW* lpData) {
  if (lpData == nullptr || Ws().Find(lpData->hWnd) == nullptr) return FALSE;
  auto key = std::make_pair(lpData->hWnd, static_cast<unsigned>(lpData->uID));
  auto& icons = TrayIcons();
  auto it = icons.find(key);
  if (dwMessage == NIM_DELETE) {
    if (it == icons.end()) return FALSE;
    icons.erase(it);  // its icon leaves the notification area
    return TRUE;
  }
  // Both remaining requests share one path: an unknown key creates an icon, a known one updates
  // it.
  if (dwMessage != NIM_ADD && dwMessage != NIM_MODIFY) return FALSE;
  std::u16string tip = (lpData->uFlags & NIF_TIP) != 0 ? std::u16string(lpData->szTip) : std::u16string();
  DibPtr picture = (lpData->uFlags & NIF_ICON) != 0 ? zplat::IconPicture(lpData->hIcon) : nullptr;
  if (it == icons.end()) {
    // The entry is made first because the host icon needs it as its event receiver. If the host
    // gives no icon, the entry is dropped before it reaches the map.
    auto entry = std::make_unique<TrayEntry>(key.first, key.second);
    entry->m_icon = Ws().Host().GetShell().AddTrayIcon(*entry, tip, picture);
    if (entry->m_icon == nullptr) return FALSE;
    it = icons.emplace(key, std::move(entry)).first;
  } else if (!it->second->m_icon->Update(tip, picture)) {
    return FALSE;
  }
  it->second->m_callback = (lpData->uFlags & NIF_MESSAGE) != 0 ? lpData->uCallbackMessage : 0;
  return TRUE;
}

BOOL SHGetSpecialFolderPathW(HWND, LPWSTR pszPath, int csidl, BOOL) {
  if (pszPath == nullptr || csidl != CSIDL_INTERNET_CACHE) return FALSE;
  std::u16string folder = Ws().Host().GetShell().CacheFolder();
  // A path of MAX_PATH units or more is refused rather than cut, since the terminator needs the
  // last place.
  if (folder.empty() || folder.size() >= static_cast<size_t>(MAX_PATH)) return FALSE;
  folder.copy(pszPath, folder.size());
  pszPath[folder.size()] = 0;
  return TRUE;
}

namespace zplat {
void ForgetTrayIcons() { TrayIcons().clear(); }
}  // namespace zplat
