// The file system under CFileFind and DeleteFileW. Internal to the layer: the
// program uses those two. One implementation per system, picked by the build
// (fs/posix). Paths and names are in the file-name form of host/Text.h, "/"
// between folders. Standard headers only, so that an implementation can
// include its system's headers next to it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zplat::fs {

// Attributes are FILE_ATTRIBUTE_* bits, read without following links: a link
// is FILE_ATTRIBUTE_REPARSE_POINT, never a directory.
using Attributes = std::uint32_t;

// A folder held open: its entries are examined and removed relative to it,
// so a link swapped in for it, or for a folder above it, is never followed.
class Folder {
 public:
  Folder() = default;
  ~Folder() { Close(); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // Opens the folder itself, never a link to one.
  bool Open(std::string path);
  // Opens the sub-folder `name` of `parent` (which is `path`), relative to
  // parent's open handle: never a link, never through one swapped in above
  // it, and never another file system or mount point (a mount inside the
  // folder is left alone, as find -xdev does).
  bool OpenIn(const Folder& parent, const char* name, std::string path);
  bool IsOpen() const { return m_handle != kNone; }
  const std::string& Path() const { return m_path; }
  void Close();

  // Calls `each` for the entries whose names match `mask`; "*" matches every
  // one, "." and ".." too. `complete` is false when the listing left
  // FILE_ATTRIBUTE_READONLY out, for AttributesOf to tell when asked.
  using EachEntry = std::function<void(const char* name, Attributes attributes, bool complete)>;
  bool List(const std::string& mask, const EachEntry& each) const;
  // Nothing when the entry is gone.
  std::optional<Attributes> AttributesOf(const char* name) const;
  // As RemoveFile, for a file of this folder.
  bool RemoveFile(const char* name) const;

 private:
  // Takes `handle` (kNone: none) when it is a folder on parent's file
  // system (any, without a parent); else closes it.
  bool Hold(std::intptr_t handle, const Folder* parent, std::string path);

  static constexpr std::intptr_t kNone = -1;
  std::intptr_t m_handle = kNone;  // the system's handle of the open folder
  std::uint64_t m_device = 0;      // the file system it is on
  std::string m_path;
};

// For tests: called with a folder's path just before CFileFind opens it, so
// that a test can change the tree at that moment. None when empty.
void SetBeforeOpen(std::function<void(const std::string& path)> hook);

// Removes a file: never a folder; a link itself, not its target. A read-only
// file refuses, as on Windows.
bool RemoveFile(const char* path);

}  // namespace zplat::fs
