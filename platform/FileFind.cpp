#include "FileFind.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include "WindowSystem.h"
#include "host/Text.h"

namespace {
// Open listings, innermost first; a walk nests them one per folder level.
thread_local CFileFind* t_pInnermost = nullptr;

DWORD AttributesOf(const struct stat& st) {
  DWORD attributes = 0;
  if (S_ISLNK(st.st_mode)) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  else if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if ((st.st_mode & S_IWUSR) == 0 && !S_ISLNK(st.st_mode)) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}
}  // namespace

BOOL CFileFind::FindFile(LPCWSTR pstrName) {
  Close();
  std::u16string pattern = pstrName != nullptr ? pstrName : u"*.*";
  if (pattern.size() > static_cast<size_t>(MAX_PATH - 1)) return FALSE;
  size_t cut = pattern.find_last_of(u"\\/");
  std::u16string folder = cut == std::u16string::npos ? u"." : pattern.substr(0, cut == 0 ? 1 : cut);
  std::u16string mask = cut == std::u16string::npos ? pattern : pattern.substr(cut + 1);
  std::string nativeMask = zhost::NativePath(mask);
  bool all = mask == u"*.*" || mask == u"*";

  // Never follow a link to the folder itself.
  std::string nativeFolder = zhost::NativePath(folder);
  int fd = open(nativeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return FALSE;
  int listFd = dup(fd);  // closedir closes the one it reads
  DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (dir == nullptr) {
    if (listFd >= 0) close(listFd);
    close(fd);
    return FALSE;
  }
  while (dirent* d = readdir(dir)) {
    if (!all && fnmatch(nativeMask.c_str(), d->d_name, FNM_PERIOD) != 0) continue;
    // The entry's type is enough to walk; a stat only when the file system
    // does not give it, or when someone asks whether a file is read-only.
    Entry entry{zhost::ModelPath(d->d_name), FILE_ATTRIBUTE_NORMAL, false};
    if (d->d_type == DT_LNK) {
      entry.attributes = FILE_ATTRIBUTE_REPARSE_POINT;
      entry.bStatted = true;
    } else if (d->d_type == DT_DIR) {
      entry.attributes = FILE_ATTRIBUTE_DIRECTORY;
    } else if (d->d_type != DT_REG) {
      struct stat st {};
      if (fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) entry.attributes = AttributesOf(st);
      entry.bStatted = true;
    }
    m_entries.push_back(std::move(entry));
  }
  closedir(dir);
  if (m_entries.empty()) {
    close(fd);
    return FALSE;
  }
  m_fd = fd;
  m_folder = std::move(nativeFolder);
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
  if (!entry.bStatted) {
    struct stat st {};
    if (fstatat(m_fd, zhost::NativePath(entry.name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      entry.attributes = AttributesOf(st);
    entry.bStatted = true;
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
  if (m_fd >= 0) {
    for (CFileFind** link = &t_pInnermost; *link != nullptr; link = &(*link)->m_pOuter) {
      if (*link == this) {
        *link = m_pOuter;
        break;
      }
    }
    close(m_fd);
  }
  m_fd = -1;
  m_folder.clear();
  m_pOuter = nullptr;
  m_entries.clear();
  m_next = 0;
  m_current = -1;
}

CFileFind* CFileFind::ListingOf(std::string_view nativeFolder) {
  for (CFileFind* find = t_pInnermost; find != nullptr; find = find->m_pOuter)
    if (find->m_folder == nativeFolder) return find;
  return nullptr;
}

BOOL DeleteFileW(LPCWSTR lpFileName) {
  if (lpFileName == nullptr) return FALSE;
  std::string path = zhost::NativePath(lpFileName);
  // Within a folder being listed, work relative to it: one lookup instead of
  // one per path component, and never through a link swapped in meanwhile.
  int at = AT_FDCWD;
  const char* name = path.c_str();
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && slash + 1 < path.size()) {
    if (CFileFind* listing = CFileFind::ListingOf(std::string_view(path).substr(0, slash))) {
      at = listing->m_fd;
      name = path.c_str() + slash + 1;
    }
  }
  struct stat st {};
  if (fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) return FALSE;
  if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return FALSE;  // read-only
  if (unlinkat(at, name, 0) != 0) return FALSE;
  zplat::WindowSystem::Get().NoteFileDeleted(path);
  return TRUE;
}
