// Listing folders and deleting files on the real file system. Paths are
// UTF-16 with "\" or "/" as separators; names that are not valid UTF-8 and
// names holding a "\" survive the round trip to the file system unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "WinConst.h"
#include "fs/FileSystem.h"

class CFileFind {
 public:
  CFileFind() = default;
  ~CFileFind() { Close(); }
  CFileFind(const CFileFind&) = delete;
  CFileFind& operator=(const CFileFind&) = delete;

  // Starts a search for "folder\*.*" (or another mask); FALSE when the folder
  // cannot be listed or the pattern is longer than MAX_PATH - 1 units.
  BOOL FindFile(LPCWSTR pstrName = nullptr);
  // Steps to the next entry; FALSE when that entry is the last one.
  BOOL FindNextFile();
  BOOL IsDots() const;
  std::u16string GetFileName() const;
  // Attributes as the listing reports them, without following links: a
  // symbolic link is FILE_ATTRIBUTE_REPARSE_POINT, never a directory.
  BOOL MatchesMask(DWORD dwMask) const;
  BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
  void Close();

 private:
  friend BOOL DeleteFileW(LPCWSTR lpFileName);
  struct Entry {
    std::u16string name;
    DWORD attributes;
    bool bComplete;  // the listing may leave out whether it is read-only
  };
  DWORD Attributes() const;
  // The open listing of the folder that holds `nativePath`, or null.
  static CFileFind* ListingAbove(const std::string& nativePath);

  mutable std::vector<Entry> m_entries;
  size_t m_next = 0;
  long m_current = -1;
  // The listed folder stays open until Close, so that files found in it are
  // examined and deleted relative to it, without resolving their path again.
  zplat::fs::Folder m_folder;
  CFileFind* m_pOuter = nullptr;  // the listing opened before this one
};

// Deletes a file (never a folder; a link itself, not its target). Fails for
// read-only files, as the model's file system does. A file of a folder that a
// CFileFind holds open is deleted relative to that open folder. On failure the
// last error is ERROR_FILE_NOT_FOUND when there is no such file (any more),
// ERROR_ACCESS_DENIED when it stays.
BOOL DeleteFileW(LPCWSTR lpFileName);

// The calling thread's last error, as the functions that set it left it.
DWORD GetLastError();
void SetLastError(DWORD dwErrCode);
