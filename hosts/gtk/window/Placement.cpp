#include "Placement.h"

#include <algorithm>

#include "StrandedWindows.h"
#include "WaylandPlacement.h"
#include "X11Placement.h"

namespace zhost {

int WidthOf(const Rect& r) { return std::max<int>(1, r.right - r.left); }
int HeightOf(const Rect& r) { return std::max<int>(1, r.bottom - r.top); }
bool SameSize(const Rect& a, const Rect& b) { return WidthOf(a) == WidthOf(b) && HeightOf(a) == HeightOf(b); }

std::unique_ptr<Placement> Placement::Make(WindowSystem system, PlacementActions& actions, StrandedWindows& stranded,
                                           const Rect& screenRect, bool taskbarEntry) {
  if (system == WindowSystem::Wayland)
    return std::make_unique<WaylandPlacement>(actions, stranded, screenRect, taskbarEntry);
  return std::make_unique<X11Placement>(actions, stranded, screenRect, taskbarEntry);
}

Placement::Placement(PlacementActions& actions, StrandedWindows& stranded, const Rect& screenRect, bool taskbarEntry)
    : m_act(actions), m_actual(screenRect), m_requested(screenRect), m_stranded(stranded),
      m_taskbarEntry(taskbarEntry) {
  m_stranded.Add(this);
}

Placement::~Placement() { m_stranded.Remove(this); }

void Placement::Place(const Rect& screenRect) {
  // The layer echoes what it was told; only real changes go to the window.
  bool same = screenRect == m_requested && (m_inFlight || screenRect == m_actual);
  m_requested = screenRect;
  // A page over the screen keeps the window: the place waits for its end.
  if (same || m_act.HeldByPage()) return;
  MoveTo(screenRect);
}

void Placement::Show(SurfaceState state) {
  m_hidden = state == SurfaceState::Hidden;
  m_shownOnce = m_shownOnce || !m_hidden;
  state = m_stranded.Shown(*this, state);
  m_stranded.Changed();
  if (state == SurfaceState::Hidden || state == SurfaceState::Minimized) m_act.EndPageHold();
  SurfaceState before = m_state;
  m_state = state;
  switch (state) {
    case SurfaceState::Hidden:
      m_act.Unmap();
      // Mapped as a normal window when shown again, not minimized as it may have been.
      if (before == SurfaceState::Minimized) m_act.Deiconify();
      return;
    case SurfaceState::Minimized:
      Minimize();
      return;
    case SurfaceState::Normal:
    case SurfaceState::Maximized:
      Reveal(before);
      return;
  }
}

void Placement::Configured(const Rect& reported) {
  m_actual = ActualOf(reported);
  if (m_act.HeldByPage()) return;  // the screen, never the layer's business
  Configuring();
  if (m_inFlight) {
    // Our own request, perhaps only half carried out yet: never reported.
    if (m_actual == m_requested) {
      m_inFlight = false;
      m_act.StopSettle();
    }
  } else if (!(m_actual == m_requested) && m_state != SurfaceState::Hidden) {
    Report(SurfaceChange::Placed);
  }
}

void Placement::Settled() {
  // The window manager placed the window elsewhere than asked: tell the layer.
  m_inFlight = false;
  if (m_act.HeldByPage()) return;
  if (!(m_actual == m_requested) && m_state != SurfaceState::Hidden) Report(SurfaceChange::Placed);
}

void Placement::Iconified(bool iconified) {
  if (m_state == SurfaceState::Hidden) return;
  if (iconified) m_act.EndPageHold();
  // Only what the user or the window manager did; the layer knows its own requests.
  if (iconified != (m_state == SurfaceState::Minimized))
    Report(iconified ? SurfaceChange::Minimized : SurfaceChange::Restored);
}

void Placement::FollowTray() {
  if (m_hidden) Show(SurfaceState::Hidden);
}

void Placement::BringBack(const std::string& startupId) {
  if (!startupId.empty()) m_act.SetStartupId(startupId);
  std::weak_ptr<bool> alive = m_alive;
  // As if the user had restored it: the layer shows it again.
  Report(SurfaceChange::Restored);
  if (alive.expired() || m_hidden) return;
  m_act.Present();
}

void Placement::Expect() {
  m_inFlight = true;
  m_act.Settle(kSettleMs);
}

void Placement::Report(SurfaceChange change) {
  m_requested = m_actual;
  m_act.Changed(m_actual, change);
}

}  // namespace zhost
