// The host the layer runs on.
#include "Shell.h"
#include "private/WindowSystem.h"

namespace {
zhost::Host* g_host = nullptr;
}  // namespace

namespace zhost {

void InstallHost(Host* host) {
  zplat::ForgetTrayIcons();  // they belong to the host that goes
  g_host = host;
  if (host != nullptr) host->SetLoop(&zplat::WindowSystem::Get());
}

}  // namespace zhost

namespace zplat {
zhost::Host& WindowSystem::Host() const { return *g_host; }
}  // namespace zplat
