/*
 * Asks the host to drop its web memory cache after files in the cache folder are deleted, once per
 * batch.
 */
#include "private/WebCacheWatch.h"

#include "host/Text.h"
#include "private/WindowSystem.h"

namespace zplat {

namespace {
bool g_dropPending = false;  // a walk deletes thousands; one is enough to know
}  // namespace

void WebCacheWatch::FileDeleted(const std::string& nativePath) {
  if (g_dropPending) return;
  WindowSystem& ws = WindowSystem::Get();
  std::string cache = zhost::NativePath(ws.Host().GetShell().CacheFolder());
  // The slash test keeps out siblings: with the cache at /a/web, /a/web/x counts but /a/website
  // does not.
  if (cache.empty() || nativePath.size() <= cache.size() || nativePath.compare(0, cache.size(), cache) != 0 ||
      nativePath[cache.size()] != '/')
    return;
  g_dropPending = true;
  ws.AfterMessage([] {
    g_dropPending = false;
    WindowSystem::Get().Host().GetShell().DropWebMemoryCache();
  });
}

}  // namespace zplat
