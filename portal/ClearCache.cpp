// The clear-cache link: its label, its hover, the command behind it, and the
// walk that deletes every file below the web engine's cache folder and counts
// what it could not delete.
#include "../app/ZimbrelDlg.h"
#include "../controls/StaticEx.h"

namespace {
constexpr int PATH_CAPACITY = 512;  // UTF-16 units, terminator included

bool StrictlyInside(const RECT& rc, CPoint p) {
  return rc.left < p.x && p.x < rc.right && rc.top < p.y && p.y < rc.bottom;
}

// Copies the pieces into a zeroed buffer; false when they do not fit.
bool Join(WCHAR (&buffer)[PATH_CAPACITY], std::initializer_list<std::u16string_view> parts) {
  size_t total = 0;
  for (auto part : parts) total += part.size();
  if (total + 1 > PATH_CAPACITY) return false;
  WCHAR* out = buffer;
  for (auto part : parts) out = std::copy(part.begin(), part.end(), out);
  *out = 0;
  return true;
}

// True when the file is gone: deleted now, or by someone else (the web
// engine tidies its own cache) since the folder was listed.
bool DeletedOrGone(LPCWSTR path) { return DeleteFileW(path) || GetLastError() == ERROR_FILE_NOT_FOUND; }
}  // namespace

void CZimbrelDlg::CreateClearCacheLabel() {
  m_pClearCacheLabel = new CStaticEx;
  // Placed for real by the first layout pass.
  m_pClearCacheLabel->Create(u"清除缓存", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 30), this, IDC_CLEAR_CACHE);
  m_pClearCacheLabel->ModifyStyle(0, SS_CENTER, SWP_NOSIZE);
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_EXTRALIGHT, FALSE, TRUE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, u"Terminal");
  m_pClearCacheLabel->m_font.Attach(font);
  m_pClearCacheLabel->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  m_pClearCacheLabel->m_crText = TEXT_COLOR;
}

void CZimbrelDlg::HoverClearCache(CPoint point) {
  if (m_pClearCacheLabel == nullptr) return;
  const RECT& rc = m_rcClearCache;
  const int width = rc.right - rc.left, height = rc.bottom - rc.top;
  bool inside = StrictlyInside(rc, point);
  if (inside && !m_pClearCacheLabel->m_bHover) {
    m_pClearCacheLabel->MoveWindow(rc.left, rc.top - 1, width, height, TRUE);
    m_pClearCacheLabel->m_bHover = true;
  } else if (!inside && m_pClearCacheLabel->m_bHover) {
    // One pixel below the stored place, not back to it.
    m_pClearCacheLabel->MoveWindow(rc.left, rc.top + 1, width, height, TRUE);
    m_pClearCacheLabel->m_bHover = false;
  }
}

void CZimbrelDlg::ClearCacheAt(CPoint point) {
  if (m_pClearCacheLabel == nullptr || !StrictlyInside(m_rcClearCache, point)) return;
  if (MessageBoxW(m_hWnd, u"清除缓存可以修复部分游戏显示不正确的问题，请在清理前退出游戏。\n", u"清除缓存",
                  MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
    return;
  WCHAR folder[PATH_CAPACITY] = {};
  m_nClearFailures = CLEAR_NOT_SEARCHED;
  if (SHGetSpecialFolderPathW(nullptr, folder, CSIDL_INTERNET_CACHE, FALSE)) ClearFolder(folder);
  // "Cleared" only when nothing stayed: the box tells what the walk left.
  WCHAR counted[64] = {};
  if (m_nClearFailures > 0)
    wnsprintfW(counted, 64, u"有 %d 个文件未能删除，请退出游戏后再试。\n", m_nClearFailures);
  LPCWSTR report = m_nClearFailures == CLEAR_NOT_SEARCHED ? u"缓存未能清除：无法访问缓存文件夹。\n"
                   : m_nClearFailures > 0                ? counted
                                                         : u"缓存已清除。\n";
  MessageBoxW(m_hWnd, report, u"清除缓存", MB_OK);
}

void CZimbrelDlg::ClearFolder(LPCWSTR folder) {
  m_nClearFailures = CLEAR_NOT_SEARCHED;
  if (folder == nullptr) return;
  const std::u16string_view base(folder);
  WCHAR pattern[PATH_CAPACITY] = {};
  WCHAR path[PATH_CAPACITY] = {};
  if (!Join(pattern, {base, u"\\*.*"})) return;
  CFileFind finder;
  if (!finder.FindFile(pattern)) {
    finder.Close();
    return;
  }
  int nFailures = 0;
  BOOL more = TRUE;
  while (more) {
    more = finder.FindNextFile();  // false on the last entry, which is still handled
    if (finder.IsDots()) continue;
    std::u16string name = finder.GetFileName();
    if (!Join(path, {base, u"\\", name})) {
      ++nFailures;  // skipped, so it stays
      continue;
    }
    if (finder.MatchesMask(FILE_ATTRIBUTE_REPARSE_POINT)) {
      // A link goes, but the walk never follows it out of the folder.
      if (!DeletedOrGone(path)) ++nFailures;
    } else if (finder.MatchesMask(FILE_ATTRIBUTE_DIRECTORY)) {
      ClearFolder(path);
      // A sub-folder that could not be searched counts as one entry that stayed.
      nFailures += m_nClearFailures == CLEAR_NOT_SEARCHED ? 1 : m_nClearFailures;
    } else if (!DeletedOrGone(path)) {
      ++nFailures;
    }
  }
  finder.Close();
  m_nClearFailures = nFailures;
}
