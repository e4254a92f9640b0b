// The Windows program with a watch on its own sound: a second thread reads
// the process's audio session on the default output device through the
// system's per-session volume, as the host sets it, and prints "muted" or
// "unmuted" at first and at every change ("no output device" where there is
// none). The session belongs to the process, so only the process can tell.
// Run under Wine by test_win_sound.py.
#include "Win32Api.h"

#include <objbase.h>

#include <cstdio>
#include <optional>

#include "Win32AudioSession.h"
#include "Win32Program.h"

namespace {

DWORD WINAPI Watch(void*) {
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 1;
  std::optional<bool> said;
  bool first = true;
  for (;;) {
    std::optional<bool> now = zhost::Win32AudioSession::Muted();
    if (first || now != said) {
      std::printf("%s\n", !now ? "no output device" : *now ? "muted" : "unmuted");
      std::fflush(stdout);
      said = now;
      first = false;
    }
    Sleep(20);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  CreateThread(nullptr, 0, Watch, nullptr, 0, nullptr);
  return RunWin32Program(instance);
}
