// The Windows program: the launcher on the Win32 host.
#include "Win32Program.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return RunWin32Program(instance); }
