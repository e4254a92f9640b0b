// A top-level window's placement and state: the layer's requests carried out
// on one window system, and what that window system did told back to the
// layer. One object per window system, chosen when the surface is made.
//
// The layer's own requests are not reported back to it: a request is "in
// flight" until the window shows it or kSettleMs pass. On X11 the window
// manager carries out the layer's requests as asked. A Wayland client cannot
// place itself, so there the layer's intent is mapped onto xdg_toplevel and
// the layer is told what really happened (see WaylandPlacement.h).
//
// A window the layer hides where no notification area shows the program's
// icon is stranded: StrandedWindows decides what becomes of it.
#pragma once

#include <memory>
#include <string>

#include "PlacementActions.h"

namespace zhost {

class StrandedWindows;

enum class WindowSystem { X11, Wayland };

class Placement {
 public:
  // How long the window manager may take to carry out a request.
  static constexpr unsigned kSettleMs = 250;

  static std::unique_ptr<Placement> Make(WindowSystem system, PlacementActions& actions,
                                         StrandedWindows& stranded, const Rect& screenRect, bool taskbarEntry);
  virtual ~Placement();
  Placement(const Placement&) = delete;
  Placement& operator=(const Placement&) = delete;

  // The layer's requests.
  void Place(const Rect& screenRect);
  void Show(SurfaceState state);
  // A page left the screen: back to the layer's place, as it was before or
  // as it asked meanwhile; what the window shows on the way is not reported.
  void PageLeft() { MoveTo(m_requested); }

  // The window system's events. `reported` is where it says the window lies.
  void Configured(const Rect& reported);
  void Iconified(bool iconified);
  virtual void FocusIn() {}
  virtual void FocusOut() {}
  virtual void FirstFrame() {}
  void Settled();

  SurfaceState State() const { return m_state; }
  // Hidden by the layer after it was once shown, in the taskbar: the windows
  // a notification area or a second start must be able to bring back.
  bool HiddenByLayer() const { return m_hidden && m_shownOnce && m_taskbarEntry; }
  // The notification area came or went: a hidden window is shown as it says.
  void FollowTray();
  // A second start asks for the window: back as the layer knows it.
  void BringBack(const std::string& startupId);

 protected:
  Placement(PlacementActions& actions, StrandedWindows& stranded, const Rect& screenRect, bool taskbarEntry);

  virtual void MoveTo(const Rect& screenRect) = 0;
  virtual void Minimize() = 0;
  // Normal or Maximized (the new m_state), from `before`.
  virtual void Reveal(SurfaceState before) = 0;
  // Where a configure event says the window lies.
  virtual Rect ActualOf(const Rect& reported) const { return reported; }
  // A configure event came in, before it is weighed against the request.
  virtual void Configuring() {}
  // A request of the layer's own is on its way to the window.
  void Expect();
  void Report(SurfaceChange change);

  PlacementActions& m_act;
  SurfaceState m_state = SurfaceState::Hidden;
  Rect m_actual{};     // what the window system last reported
  Rect m_requested{};  // what the layer last asked for or was told

 private:
  StrandedWindows& m_stranded;
  // What the layer asked for is hidden; m_state is Minimized where the
  // desktop shows the window minimized instead (see StrandedWindows).
  bool m_hidden = true;
  bool m_shownOnce = false;
  bool m_taskbarEntry;
  bool m_inFlight = false;
  // Expires with the placement: the layer may destroy its surface when told.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

int WidthOf(const Rect& r);
int HeightOf(const Rect& r);
bool SameSize(const Rect& a, const Rect& b);

}  // namespace zhost
