/*
 * Keeps one global host that reports to the window system.
 */
#include "Host.h"

#include "../WindowSystem.h"

namespace zhost {

namespace {
Host* g_host = nullptr;
}

// Requires a non-null host installed beforehand.
Host& CurrentHost() { return *g_host; }

void InstallHost(Host* host) {
  g_host = host;
  if (host != nullptr) host->SetSink(&zplat::WindowSystem::Get());
}

}  // namespace zhost
