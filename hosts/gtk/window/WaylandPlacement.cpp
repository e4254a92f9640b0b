#include "WaylandPlacement.h"

#include <utility>

namespace zhost {

void WaylandPlacement::MoveTo(const Rect& screenRect) {
  if (m_state != SurfaceState::Maximized && !m_act.Maximized() && !SameSize(screenRect, m_actual))
    m_act.Resize(WidthOf(screenRect), HeightOf(screenRect));
  Expect();
}

void WaylandPlacement::Minimize() {
  m_focusedSinceMinimized = true;
  if (m_act.Mapped()) {
    m_act.Iconify();
    m_act.Map();
    return;
  }
  // A surface is never mapped minimized, and the compositor maps it at its
  // first frame whatever it was asked before: mapped at the layer's size as
  // when shown, then minimized once that frame is in.
  m_act.Map();
  m_remapped = !m_act.Maximized();
  if (m_remapped) Expect();
  m_act.AwaitFirstFrame();
}

void WaylandPlacement::FirstFrame() {
  if (m_state == SurfaceState::Minimized) m_act.Iconify();
}

void WaylandPlacement::Reveal(SurfaceState before) {
  bool mapped = before != SurfaceState::Hidden && before != SurfaceState::Minimized;
  // Nothing un-minimizes a mapped toplevel: it is mapped anew.
  if (before == SurfaceState::Minimized) m_act.Unmap();
  bool maximized = m_act.Maximized();
  if (m_state == SurfaceState::Maximized && !maximized) m_act.Maximize();
  if (m_state == SurfaceState::Normal && maximized) m_act.Unmaximize();
  if (mapped) return;
  m_act.Map();
  m_act.Present();
  // GDK maps a toplevel anew at a size it kept from before (its first one,
  // or the one before a maximize), not at the one the user gave it since:
  // the layer's size is asked for again once the compositor has configured
  // it, of GDK itself (GTK asked for that size already and would not again).
  m_remapped = m_state == SurfaceState::Normal;
  if (m_remapped) Expect();
}

Rect WaylandPlacement::ActualOf(const Rect& reported) const {
  // A Wayland window has no place but its own origin.
  return Rect{0, 0, reported.right - reported.left, reported.bottom - reported.top};
}

void WaylandPlacement::Configuring() {
  if (m_state == SurfaceState::Maximized && m_act.Maximized()) m_act.SetWorkArea(m_actual);
  if (std::exchange(m_remapped, false) && !SameSize(m_actual, m_requested))
    m_act.ResizeNow(WidthOf(m_requested), HeightOf(m_requested));
}

void WaylandPlacement::FocusOut() {
  if (m_state == SurfaceState::Minimized) m_focusedSinceMinimized = false;
}

void WaylandPlacement::FocusIn() {
  // Wayland tells of no minimize: a minimized window that lost the keyboard
  // and has it again was brought back by the desktop (X11 says so itself).
  if (m_state == SurfaceState::Minimized && !m_focusedSinceMinimized) {
    m_state = SurfaceState::Normal;  // already mapped: the layer's restore maps nothing anew
    Report(SurfaceChange::Restored);
  }
}

}  // namespace zhost
