// The file system on Windows. An open folder is a directory handle held
// without delete sharing: while it is open, neither it nor a folder above it
// that the walk also holds can be renamed, removed or swapped for a link, so
// its entries, reached by path, are the ones it listed. Links (symbolic
// links, junctions, any reparse point) are opened and removed as themselves.
#include "fs/FileSystem.h"

#include <windows.h>

#include "host/Text.h"
#include "host/WideText.h"

namespace zplat::fs {

namespace {

// The layer's UTF-8 path with "/" between folders, as Windows reads it.
std::wstring WindowsPath(const std::string& path) {
  std::wstring wide = zhost::Wide(zhost::Utf16(path));
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return wide;
}

// What the layer sees: a link is a reparse point and never a folder.
Attributes Model(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY);
  return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

bool RemoveAt(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());  // the link's own, never its target's
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // A link to a folder is removed as a folder entry: the link goes, its target stays.
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? RemoveDirectoryW(path.c_str()) != 0
                                                        : DeleteFileW(path.c_str()) != 0;
  }
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) return false;
  return DeleteFileW(path.c_str()) != 0;
}

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The folder itself (FILE_FLAG_OPEN_REPARSE_POINT): a link to one is opened
// as the link, which Folder::Hold refuses.
std::intptr_t OpenFolderHandle(const std::string& path) {
  HANDLE h = CreateFileW(WindowsPath(path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  return reinterpret_cast<std::intptr_t>(h);
}

}  // namespace

bool Folder::Open(std::string path) {
  Close();
  std::intptr_t handle = OpenFolderHandle(path);  // before the path moves
  return Hold(handle, nullptr, std::move(path));
}

bool Folder::OpenIn(const Folder& parent, const char* name, std::string path) {
  Close();
  // By path: the parent, held open without delete sharing, cannot have
  // been renamed or swapped for a link since it was opened, nor can any
  // folder above it that the walk holds.
  if (!parent.IsOpen()) return false;
  std::intptr_t handle = OpenFolderHandle(parent.m_path + "/" + name);
  return Hold(handle, &parent, std::move(path));
}

bool Folder::Hold(std::intptr_t handle, const Folder* parent, std::string path) {
  HANDLE h = Handle(handle);
  if (h == INVALID_HANDLE_VALUE) return false;
  // A junction, a symbolic link and a volume mounted in a folder are all
  // reparse points: none is walked into. Another volume is refused as well.
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
      (parent != nullptr && info.dwVolumeSerialNumber != parent->m_device)) {
    CloseHandle(h);
    return false;
  }
  m_handle = handle;
  m_device = info.dwVolumeSerialNumber;
  m_path = std::move(path);
  return true;
}

void Folder::Close() {
  if (m_handle != kNone) CloseHandle(Handle(m_handle));
  m_handle = kNone;
  m_path.clear();
}

bool Folder::List(const std::string& mask, const EachEntry& each) const {
  std::wstring pattern = WindowsPath(m_path + "/" + mask);
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                 FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;  // nothing matches
  do {
    // The listing carries every attribute, the read-only bit included.
    each(zhost::Utf8(zhost::FromWide(data.cFileName)).c_str(), Model(data.dwFileAttributes), true);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return true;
}

std::optional<Attributes> Folder::AttributesOf(const char* name) const {
  DWORD attributes = GetFileAttributesW(WindowsPath(m_path + "/" + name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return Model(attributes);
}

bool Folder::RemoveFile(const char* name) const { return RemoveAt(WindowsPath(m_path + "/" + name)); }

bool RemoveFile(const char* path) { return RemoveAt(WindowsPath(path)); }

}  // namespace zplat::fs
