#include "X11Placement.h"

namespace zhost {

void X11Placement::MoveTo(const Rect& screenRect) {
  m_act.Move(Point{screenRect.left, screenRect.top});
  m_act.Resize(WidthOf(screenRect), HeightOf(screenRect));
  Expect();
}

void X11Placement::Minimize() {
  m_act.Iconify();
  m_act.Map();
}

void X11Placement::Reveal(SurfaceState before) {
  if (before != SurfaceState::Hidden) {
    m_act.Map();
    m_act.Deiconify();
    return;
  }
  // Maximized is the layer's own placement on the work area: no window-manager maximize.
  m_act.Move(Point{m_requested.left, m_requested.top});
  // A page may have left fullscreen as the window hid: its size too.
  m_act.Resize(WidthOf(m_requested), HeightOf(m_requested));
  m_act.Map();
  m_act.Present();
}

}  // namespace zhost
