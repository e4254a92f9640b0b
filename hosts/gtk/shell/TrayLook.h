// What a notification-area icon shows, in every tray.
#pragma once

#include <string>

#include "host/Host.h"

namespace zhost {

struct TrayLook {
  std::u16string tip;
  PicturePtr icon;
};

}  // namespace zhost
