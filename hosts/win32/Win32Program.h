// The Windows program's life: the launcher on the Win32 host, from the UI
// thread's apartment to the end of its dialog. Returns the exit code.
#pragma once

#include "Win32Api.h"

int RunWin32Program(HINSTANCE instance);
