/*
 * Tracks live placements and derives from their hidden flags and the desktop's callbacks which are
 * stranded, to minimize, offer or bring them back.
 */
#include "StrandedWindows.h"

#include <algorithm>

#include "Placement.h"

namespace zhost {

void StrandedWindows::Remove(Placement* placement) {
  m_windows.erase(placement);
  // Must follow the erase, so the departing placement no longer counts towards the offer.
  Changed();
}

bool StrandedWindows::Stranded(const Placement& placement) const {
  return placement.HiddenByLayer() && !m_desktop.trayShown();
}

// Placement::Show updates its hidden flag before calling this, so the new request is judged.
SurfaceState StrandedWindows::Shown(const Placement& placement, SurfaceState asked) const {
  return Stranded(placement) && m_desktop.minimizes() ? SurfaceState::Minimized : asked;
}

void StrandedWindows::Changed() {
  m_desktop.offer(std::any_of(m_windows.begin(), m_windows.end(), [this](Placement* p) { return Stranded(*p); }));
}

void StrandedWindows::TrayChanged() {
  // Showing a window reaches the layer, which may destroy surfaces.
  std::set<Placement*> windows = m_windows;
  for (Placement* window : windows)
    if (m_windows.count(window) != 0) window->FollowTray();
  Changed();
}

void StrandedWindows::BringBack(const std::string& startupId) {
  // Iterates a copy as in TrayChanged; membership is tested before Stranded dereferences a
  // possibly destroyed placement.
  std::set<Placement*> windows = m_windows;
  for (Placement* window : windows)
    if (m_windows.count(window) != 0 && Stranded(*window)) window->BringBack(startupId);
}

}  // namespace zhost
