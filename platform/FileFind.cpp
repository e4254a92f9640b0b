#include "FileFind.h"

#include "private/WebCacheWatch.h"
#include "host/Text.h"

namespace {
// Open listings, innermost first; a walk nests them one per folder level.
thread_local CFileFind* t_pInnermost = nullptr;
thread_local DWORD t_lastError = 0;
std::function<void(const std::string&)> g_beforeOpen;  // a test's, see SetBeforeOpen

// Whether a file that could not be removed is still there, looked up in the
// folder the removal used: the open listing's, or the path's own.
bool StillThere(const zplat::fs::Folder* listed, const std::string& path, size_t slash) {
  const char* name = slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1;
  if (listed != nullptr) return listed->AttributesOf(name).has_value();
  zplat::fs::Folder parent;
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return parent.Open(folder) && parent.AttributesOf(name).has_value();
}
}  // namespace

void zplat::fs::SetBeforeOpen(std::function<void(const std::string& path)> hook) { g_beforeOpen = std::move(hook); }

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }

BOOL CFileFind::FindFile(LPCWSTR pstrName) {
  Close();
  std::u16string pattern = pstrName != nullptr ? pstrName : u"*.*";
  if (pattern.size() > static_cast<size_t>(MAX_PATH - 1)) return FALSE;
  size_t cut = pattern.find_last_of(u"\\/");
  std::u16string folder = cut == std::u16string::npos ? u"." : pattern.substr(0, cut == 0 ? 1 : cut);
  std::u16string mask = cut == std::u16string::npos ? pattern : pattern.substr(cut + 1);

  // Never follow a link to the folder itself. A sub-folder of a folder being
  // listed is opened relative to that listing: never through a link swapped
  // in above it since, never into another file system.
  std::string native = zhost::NativePath(folder);
  if (g_beforeOpen) g_beforeOpen(native);
  const CFileFind* parent = ListingAbove(native);
  std::string name = parent != nullptr ? native.substr(native.find_last_of('/') + 1) : std::string();
  bool opened = parent != nullptr ? m_folder.OpenIn(parent->m_folder, name.c_str(), std::move(native))
                                  : m_folder.Open(std::move(native));
  if (!opened) return FALSE;
  // "*.*" is every entry, names without a dot too.
  bool listed = m_folder.List(mask == u"*.*" ? "*" : zhost::NativePath(mask),
                              [this](const char* name, DWORD attributes, bool complete) {
                                m_entries.push_back(Entry{zhost::ModelPath(name), attributes, complete});
                              });
  if (!listed || m_entries.empty()) {
    m_folder.Close();
    return FALSE;
  }
  m_pOuter = t_pInnermost;
  t_pInnermost = this;
  return TRUE;
}

BOOL CFileFind::FindNextFile() {
  if (m_next >= m_entries.size()) return FALSE;
  m_current = static_cast<long>(m_next++);
  return m_next < m_entries.size() ? TRUE : FALSE;
}

BOOL CFileFind::IsDots() const {
  if (m_current < 0) return FALSE;
  const std::u16string& name = m_entries[static_cast<size_t>(m_current)].name;
  return name == u"." || name == u"..";
}

std::u16string CFileFind::GetFileName() const {
  return m_current < 0 ? std::u16string() : m_entries[static_cast<size_t>(m_current)].name;
}

DWORD CFileFind::Attributes() const {
  Entry& entry = m_entries[static_cast<size_t>(m_current)];
  if (!entry.bComplete) {
    if (std::optional<DWORD> attributes = m_folder.AttributesOf(zhost::NativePath(entry.name).c_str()))
      entry.attributes = *attributes;
    entry.bComplete = true;
  }
  return entry.attributes;
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const {
  if (m_current < 0) return FALSE;
  const Entry& entry = m_entries[static_cast<size_t>(m_current)];
  // Only the read-only bit needs the stat the listing skipped.
  DWORD attributes = (dwMask & FILE_ATTRIBUTE_READONLY) != 0 ? Attributes() : entry.attributes;
  return (attributes & dwMask) != 0;
}

void CFileFind::Close() {
  if (m_folder.IsOpen()) {
    for (CFileFind** link = &t_pInnermost; *link != nullptr; link = &(*link)->m_pOuter) {
      if (*link == this) {
        *link = m_pOuter;
        break;
      }
    }
    m_folder.Close();
  }
  m_pOuter = nullptr;
  m_entries.clear();
  m_next = 0;
  m_current = -1;
}

CFileFind* CFileFind::ListingAbove(const std::string& nativePath) {
  size_t slash = nativePath.find_last_of('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 >= nativePath.size()) return nullptr;
  std::string_view folder = std::string_view(nativePath).substr(0, slash);
  for (CFileFind* find = t_pInnermost; find != nullptr; find = find->m_pOuter)
    if (find->m_folder.Path() == folder) return find;
  return nullptr;
}

BOOL DeleteFileW(LPCWSTR lpFileName) {
  if (lpFileName == nullptr) return FALSE;
  std::string path = zhost::NativePath(lpFileName);
  // Within a folder being listed, work relative to it: one lookup instead of
  // one per path component, and never through a link swapped in meanwhile.
  const CFileFind* listing = CFileFind::ListingAbove(path);
  size_t slash = path.find_last_of('/');
  bool removed = listing != nullptr ? listing->m_folder.RemoveFile(path.c_str() + slash + 1)
                                    : zplat::fs::RemoveFile(path.c_str());
  if (!removed) {
    bool stays = StillThere(listing != nullptr ? &listing->m_folder : nullptr, path, slash);
    SetLastError(stays ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  zplat::WebCacheWatch::FileDeleted(path);
  return TRUE;
}
