// Placement on X11: the window manager carries out the layer's requests as
// asked, and tells of its own minimizes.
#pragma once

#include "Placement.h"

namespace zhost {

class X11Placement final : public Placement {
 public:
  X11Placement(PlacementActions& actions, StrandedWindows& stranded, const Rect& screenRect, bool taskbarEntry)
      : Placement(actions, stranded, screenRect, taskbarEntry) {}

 private:
  void MoveTo(const Rect& screenRect) override;
  void Minimize() override;
  void Reveal(SurfaceState before) override;
};

}  // namespace zhost
