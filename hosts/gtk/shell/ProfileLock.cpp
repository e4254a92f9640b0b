#include "ProfileLock.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include "AppFolders.h"

namespace zhost {

namespace {
// More copies than anyone plays at once; beyond, a copy keeps nothing.
constexpr int kProfiles = 99;
}  // namespace

ProfileLock::ProfileLock() {
  for (int number = 1; number <= kProfiles; ++number) {
    UseProfile(number);
    std::string folder = AppDataFolder();
    if (folder.empty()) return;  // no home: nothing is kept, nothing to share
    // Close-on-exec: the engine's processes, which may outlive this one for
    // a moment, never hold the profile.
    int fd = g_mkdir_with_parents(folder.c_str(), 0700) == 0
                 ? open((folder + "/profile.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)
                 : -1;
    if (fd < 0) {
      // The folders cannot be written: the engine keeps nothing there
      // either, so no copy's data can mix with this one's.
      g_message("profile %d: no lock file in %s (%s)", number, folder.c_str(), g_strerror(errno));
      return;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      m_fd = fd;
      return;
    }
    int error = errno;
    close(fd);
    if (error != EWOULDBLOCK) {
      // No locks here (a network home without them): the profile serves
      // unheld, as the folders did before there were profiles.
      g_message("profile %d: cannot lock (%s)", number, g_strerror(error));
      return;
    }
  }
  g_message("every profile is held by a running copy: this one keeps nothing");
  UseProfile(0);
}

ProfileLock::~ProfileLock() {
  if (m_fd >= 0) close(m_fd);
}

}  // namespace zhost
