// The layer's pictures as GDI icons.
#pragma once

#include "host/Types.h"

#include <windows.h>

namespace zhost {

// An icon of the picture's size, with its alpha; null for an empty picture.
// The caller destroys it (DestroyIcon).
HICON CreateIconOf(const Picture& picture);

}  // namespace zhost
