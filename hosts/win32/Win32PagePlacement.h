// A page's window, placed anew when its surface's scale changes (the window
// moved to a monitor of another DPI).
#pragma once

namespace zhost {

class Win32PagePlacement {
 public:
  virtual void Rescale() = 0;

 protected:
  ~Win32PagePlacement() = default;
};

}  // namespace zhost
