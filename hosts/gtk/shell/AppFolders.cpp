#include "AppFolders.h"

#include <cstdlib>
#include <optional>

namespace zhost {

namespace {

int g_profile = 1;

// An absolute folder named by the environment, without trailing slashes (""
// for the root folder); none when unset or relative: a relative XDG value is
// ignored, as the base-directory rules say.
std::optional<std::string> AbsoluteFolder(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  std::string folder = value;
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string Folder(const char* xdgVariable, const char* underHome) {
  if (g_profile <= 0) return {};
  std::string name = g_profile == 1 ? kAppId : std::string(kAppId) + "-" + std::to_string(g_profile);
  if (auto xdg = AbsoluteFolder(xdgVariable)) return *xdg + "/" + name;
  if (auto home = AbsoluteFolder("HOME")) return *home + "/" + underHome + "/" + name;
  return {};
}

}  // namespace

void UseProfile(int number) { g_profile = number; }

std::string AppCacheFolder() { return Folder("XDG_CACHE_HOME", ".cache"); }
std::string AppDataFolder() { return Folder("XDG_DATA_HOME", ".local/share"); }

}  // namespace zhost
