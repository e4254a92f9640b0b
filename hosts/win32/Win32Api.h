// The system's headers, as the host's files include them: the boundary's
// own names (Shell::MessageBox, Painter::DrawText) stay themselves, not the
// system's A/W macros; the system's functions are called by their W names.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef MessageBox
#undef DrawText
#undef RegisterClass
