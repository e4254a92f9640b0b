// The file system on POSIX systems: an open folder is a descriptor, and its
// entries are reached with the *at calls relative to it, never through a link.
#include "fs/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#if defined(__linux__)
#include <linux/openat2.h>
#endif

#include "WinConst.h"

namespace zplat::fs {

namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

Attributes AttributesOfStat(const struct stat& st) {
  Attributes attributes = 0;
  if (S_ISLNK(st.st_mode)) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  else if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if ((st.st_mode & S_IWUSR) == 0 && !S_ISLNK(st.st_mode)) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A sub-folder's descriptor, or -1. Linux refuses, in the kernel, to cross
// any mount point, bind mounts of the same file system included; elsewhere
// (or on a kernel without openat2) the device check below remains.
int OpenChild(int parent, const char* name) {
#if defined(__linux__) && defined(SYS_openat2)
  open_how how{};
  how.flags = kFolderFlags;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_XDEV;
  long fd = syscall(SYS_openat2, parent, name, &how, sizeof how);
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);  // EPERM: a filter refused the call
#endif
  return openat(parent, name, kFolderFlags);
}

bool RemoveAt(int at, const char* name) {
  struct stat st {};
  if (fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) return false;
  if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return false;  // read-only
  return unlinkat(at, name, 0) == 0;
}

}  // namespace

bool Folder::Open(std::string path) {
  Close();
  int fd = open(path.c_str(), kFolderFlags);  // before the path moves
  return Hold(fd, nullptr, std::move(path));
}

bool Folder::OpenIn(const Folder& parent, const char* name, std::string path) {
  Close();
  if (!parent.IsOpen()) return false;
  int fd = OpenChild(Fd(parent.m_handle), name);
  return Hold(fd, &parent, std::move(path));
}

bool Folder::Hold(std::intptr_t handle, const Folder* parent, std::string path) {
  struct stat st {};
  int fd = Fd(handle);
  if (fd < 0) return false;
  if (fstat(fd, &st) != 0 || (parent != nullptr && static_cast<std::uint64_t>(st.st_dev) != parent->m_device)) {
    close(fd);
    return false;
  }
  m_handle = fd;
  m_device = st.st_dev;
  m_path = std::move(path);
  return true;
}

void Folder::Close() {
  if (m_handle != kNone) close(Fd(m_handle));
  m_handle = kNone;
  m_path.clear();
}

bool Folder::List(const std::string& mask, const EachEntry& each) const {
  int listFd = dup(Fd(m_handle));  // closedir closes the one it reads
  DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (dir == nullptr) {
    if (listFd >= 0) close(listFd);
    return false;
  }
  while (dirent* d = readdir(dir)) {
    if (mask != "*" && fnmatch(mask.c_str(), d->d_name, FNM_PERIOD) != 0) continue;
    // The entry's type is enough to walk; a stat only when the file system
    // does not give it, or when someone asks whether a file is read-only.
    if (d->d_type == DT_LNK) {
      each(d->d_name, FILE_ATTRIBUTE_REPARSE_POINT, true);
    } else if (d->d_type == DT_DIR) {
      each(d->d_name, FILE_ATTRIBUTE_DIRECTORY, false);
    } else if (d->d_type == DT_REG) {
      each(d->d_name, FILE_ATTRIBUTE_NORMAL, false);
    } else {
      struct stat st {};
      bool known = fstatat(Fd(m_handle), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
      each(d->d_name, known ? AttributesOfStat(st) : FILE_ATTRIBUTE_NORMAL, true);
    }
  }
  closedir(dir);
  return true;
}

std::optional<Attributes> Folder::AttributesOf(const char* name) const {
  struct stat st {};
  if (fstatat(Fd(m_handle), name, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return AttributesOfStat(st);
}

bool Folder::RemoveFile(const char* name) const { return RemoveAt(Fd(m_handle), name); }

bool RemoveFile(const char* path) { return RemoveAt(AT_FDCWD, path); }

}  // namespace zplat::fs
