// The one rule for windows the program hides where no notification area
// shows its icon: such a window is lost to the user unless the desktop shows
// it minimized instead (the taskbar, the dock, Alt+Tab), and a second start
// of the program brings it back.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "host/Types.h"

namespace zhost {

class Placement;

class StrandedWindows {
 public:
  struct Desktop {
    // Whether a notification area shows the program's icon, the way back to
    // a window hidden by the program.
    std::function<bool()> trayShown;
    // Whether the desktop brings back a minimized window.
    std::function<bool()> minimizes;
    // Whether a second start is to be taken as the user's wish for the
    // stranded windows (GtkActivation::Offer).
    std::function<void(bool stranded)> offer;
  };

  explicit StrandedWindows(Desktop desktop) : m_desktop(std::move(desktop)) {}

  // Placements come and go.
  void Add(Placement* placement) { m_windows.insert(placement); }
  void Remove(Placement* placement);

  bool Stranded(const Placement& placement) const;
  // The state a window the layer shows in `asked` takes: Minimized for a
  // stranded one where the desktop brings minimized windows back.
  SurfaceState Shown(const Placement& placement, SurfaceState asked) const;
  // A window became, or stopped being, hidden.
  void Changed();
  // The notification area came or went.
  void TrayChanged();
  // A second start asks for the stranded windows.
  void BringBack(const std::string& startupId);

 private:
  Desktop m_desktop;
  std::set<Placement*> m_windows;
};

}  // namespace zhost
