// Keys of a page that the program's filter let through, offered to the page's
// control before the message is dispatched (its F5, zoom, find, print...).
#pragma once

#include "Win32Api.h"

namespace zhost {

class Win32PageKeys {
 public:
  // True when the control took the message: it is not dispatched.
  virtual bool TranslateAccelerator(MSG& msg) = 0;

 protected:
  ~Win32PageKeys() = default;
};

}  // namespace zhost
