#include "AppFolders.h"

#include <cstdlib>

namespace zhost {

namespace {

// A relative XDG value is invalid and ignored, as the base-directory rules say.
std::string Folder(const char* xdgVariable, const char* underHome) {
  const char* xdg = std::getenv(xdgVariable);
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/" + kAppId;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/" + underHome + "/" + kAppId;
  return {};
}

}  // namespace

std::string AppCacheFolder() { return Folder("XDG_CACHE_HOME", ".cache"); }
std::string AppDataFolder() { return Folder("XDG_DATA_HOME", ".local/share"); }

}  // namespace zhost
