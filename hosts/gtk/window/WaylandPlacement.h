// Placement on Wayland, where the layer's intent is mapped onto xdg_toplevel:
// - Position: none is ever known. The window lies at (0, 0) in its own
//   coordinates, as every configure reports it; input comes in those same
//   surface-relative coordinates, so the layer's picture stays consistent.
// - Moves: a request that changes only the place is a no-op; a new size is
//   asked for with the place left to the compositor. When the window ends up
//   elsewhere than asked (at (0, 0)), the layer is told after kSettleMs.
// - Maximize (the maximize button's move to the work area): the compositor's
//   maximize. Requests are not sized while the layer or the compositor has
//   the window maximized; the configure events' sizes reach the layer, so its
//   chrome and its restore picture follow the compositor, and that size is
//   the work area from then on (GDK knows no panels on Wayland).
// - Restore from maximized: unmaximize, then the layer's earlier size.
// - Minimize: xdg_toplevel.set_minimized. The protocol cannot un-minimize,
//   so a restore maps the surface anew at the size it had; nor can a surface
//   be mapped minimized, so a hidden window to be shown minimized is mapped
//   and then minimized. The compositor tells nobody of a minimize; a window
//   the layer minimized that loses the keyboard and gets it back was restored
//   by the desktop (its dock, task list or window switcher), and the layer is
//   told so.
// - Interactive moves and resizes: xdg_toplevel.move and .resize, as on X11.
#pragma once

#include "Placement.h"

namespace zhost {

class WaylandPlacement final : public Placement {
 public:
  WaylandPlacement(PlacementActions& actions, StrandedWindows& stranded, const Rect& screenRect, bool taskbarEntry)
      : Placement(actions, stranded, screenRect, taskbarEntry) {}

  void FocusIn() override;
  void FocusOut() override;
  void FirstFrame() override;

 private:
  void MoveTo(const Rect& screenRect) override;
  void Minimize() override;
  void Reveal(SurfaceState before) override;
  Rect ActualOf(const Rect& reported) const override;
  void Configuring() override;

  // Minimized by the layer and not yet seen losing the keyboard focus.
  bool m_focusedSinceMinimized = false;
  bool m_remapped = false;  // mapped anew, not yet configured
};

}  // namespace zhost
