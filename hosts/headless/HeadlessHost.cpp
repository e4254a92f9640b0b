/*
 * Stands in for the desktop: makes the surfaces, web views and tray icons the program holds, and
 * answers its questions from queues filled beforehand. The caller owns each object made here,
 * while the host's lists keep plain pointers that the objects add and remove themselves, so the
 * host has to outlive them. Requests to the shell are recorded before they are answered, for
 * HeadlessDriver to read.
 */
#include "HeadlessHost.h"

#include <algorithm>
#include <utility>

#include "CairoPainter.h"
#include "HeadlessObjects.h"
#include "UrlOrigin.h"

namespace zhost {

std::unique_ptr<WebView> HeadlessHost::HeadlessSurface::CreateWebView(WebViewEvents& events, WindowId window) {
  return std::make_unique<HeadlessWebView>(m_host, events, window, m_window);
}

// ---- Host ----

HeadlessHost::HeadlessHost() = default;

// The layer lets go of every object before its host goes.
HeadlessHost::~HeadlessHost() = default;

// The due time is ignored, as waiting does not move the virtual clock. False means that no
// scripted step was left to run.
bool HeadlessHost::WaitForWork(std::int64_t) {
  if (m_idleSteps.empty()) return false;
  // Taken off the queue before it runs: a step may queue others or enter a loop that waits here
  // again, and must not be run twice.
  auto step = std::move(m_idleSteps.front());
  m_idleSteps.pop_front();
  step();
  return true;
}

FontMetrics HeadlessHost::MeasureFont(const FontSpec& font) { return CairoPainter::Measure(font); }

std::unique_ptr<Surface> HeadlessHost::CreateSurface(SurfaceEvents& events, const Rect& screenRect,
                                                     bool taskbarEntry, WindowId window) {
  auto surface = std::make_unique<HeadlessSurface>(*this, events, window);
  // Only the rectangle and the taskbar flag are set; the surface stays Hidden until Show.
  surface->m_state.rect = screenRect;
  surface->m_state.taskbarEntry = taskbarEntry;
  return surface;
}

std::u16string HeadlessHost::OriginOf(const std::u16string& url) { return UrlOrigin(url); }

HeadlessHost::HeadlessSurface* HeadlessHost::FindSurface(WindowId top) const {
  for (HeadlessSurface* s : m_surfaces)
    if (s->m_window == top) return s;
  return nullptr;
}

HeadlessHost::HeadlessWebView* HeadlessHost::FindWebView(WindowId browser) const {
  for (HeadlessWebView* v : m_views)
    if (v->m_window == browser) return v;
  return nullptr;
}

bool HeadlessHost::Covered(Point p) const {
  // Right and bottom edges lie outside: a cover from 0 to 100 takes x = 99 but not 100.
  return std::any_of(m_covers.begin(), m_covers.end(), [&](const Rect& r) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
  });
}

// ---- Shell ----

BoxAnswer HeadlessHost::MessageBox(Surface* owner, const std::u16string& text, const std::u16string& caption,
                                   BoxType type) {
  auto* surface = static_cast<HeadlessSurface*>(owner);
  m_boxes.push_back(MessageBoxCall{surface != nullptr ? surface->m_window : nullptr, text, caption, type});
  // With the script used up the box counts as cancelled, yet the call stays on record.
  if (m_boxAnswers.empty()) return BoxAnswer::Cancel;
  BoxAnswer answer = m_boxAnswers.front();
  m_boxAnswers.pop_front();
  return answer;
}

unsigned HeadlessHost::PopupMenu(Surface* owner, const std::vector<MenuItem>& items, Point screen) {
  auto* surface = static_cast<HeadlessSurface*>(owner);
  m_menus.push_back(MenuCall{surface != nullptr ? surface->m_window : nullptr, items, screen});
  if (m_menuAnswers.empty()) return 0;
  // Not checked against the items: the scripted command is returned even if the menu lacks it.
  unsigned answer = m_menuAnswers.front();
  m_menuAnswers.pop_front();
  return answer;
}

bool HeadlessHost::OpenExternal(const std::u16string& address) {
  m_external.push_back(address);
  return true;
}

std::unique_ptr<TrayIcon> HeadlessHost::AddTrayIcon(TrayEvents& events, const std::u16string& tip,
                                                    const PicturePtr& icon) {
  auto added = std::make_unique<HeadlessTrayIcon>(*this, events);
  added->Update(tip, icon);
  return added;
}

}  // namespace zhost
