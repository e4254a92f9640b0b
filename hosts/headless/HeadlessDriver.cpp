/*
 * Plays the user, the desktop and the clock toward the program, and reads back what it drew. An
 * input call finds its target among the objects registered with the host, calls that object's
 * event sink directly, then pumps the loop so that resulting work is handled before the call
 * returns. Advance is the one method here that moves the clock. Painting is lazy: damage gathers
 * on a surface until Render, which Pixel and SavePng go through, is called.
 */
#include "HeadlessDriver.h"

#include <algorithm>
#include <utility>

#include "CairoPainter.h"
#include "HeadlessObjects.h"

namespace zhost {

// ---- Notification area ----

std::vector<const TrayIconState*> HeadlessDriver::TrayIcons() const {
  std::vector<const TrayIconState*> icons;
  for (const HeadlessTrayIcon* icon : m_tray) icons.push_back(&icon->m_state);
  return icons;
}

// An index past the end reaches no icon; indexes shift down when an older icon is removed.
void HeadlessDriver::TrayEvent(zhost::TrayEvent event, size_t index) {
  if (index < m_tray.size()) m_tray[index]->m_events.OnTrayEvent(event);
  Pump();
}

// ---- Clock ----

void HeadlessDriver::Pump() {
  if (m_loop != nullptr) m_loop->Pump();
}

void HeadlessDriver::Advance(std::int64_t ms) {
  std::int64_t target = m_now + ms;
  // Goes from one due time to the next, so that handlers see the time their timer was due. From
  // 1000 with timers due at 1010 and 1030, Advance(25) pumps at 1010, then at 1025, and leaves the
  // second one waiting.
  for (;;) {
    std::int64_t due = m_loop != nullptr ? m_loop->NextTimerDue() : -1;
    if (due < 0 || due > target) break;
    // A timer already overdue is handled at the present time; this step does not turn the clock
    // back.
    m_now = std::max(m_now, due);
    Pump();
  }
  m_now = target;
  Pump();
}

// ---- Input ----

HeadlessDriver::HeadlessSurface* HeadlessDriver::TopAt(Point p) const {
  for (HeadlessSurface* s : m_surfaces) {
    const SurfaceRecord& r = s->m_state;
    if ((r.state == SurfaceState::Normal || r.state == SurfaceState::Maximized) && p.x >= r.rect.left &&
        p.x < r.rect.right && p.y >= r.rect.top && p.y < r.rect.bottom)
      return s;
  }
  return nullptr;
}

void HeadlessDriver::Mouse(MouseKind kind, int x, int y) {
  m_cursor = Point{x, y};
  if (m_drag.surface != nullptr) {
    // The interactive move or resize owns the pointer until the button is released.
    if (kind == MouseKind::Move) {
      // Measured from the drag's start, not from the last move, so steps do not add up. Dragged
      // from (100, 100) to (130, 90), a window at {0, 0, 200, 100} goes to {30, -10, 230, 90}.
      int dx = x - m_drag.start.x, dy = y - m_drag.start.y;
      Rect r = m_drag.startRect;
      if (!m_drag.edge) {
        r = Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
      } else {
        using E = ResizeEdge;
        // A corner passes one horizontal and one vertical test, so two edges follow the pointer
        // while the opposite two stay.
        E e = *m_drag.edge;
        if (e == E::Left || e == E::TopLeft || e == E::BottomLeft) r.left += dx;
        if (e == E::Right || e == E::TopRight || e == E::BottomRight) r.right += dx;
        if (e == E::Top || e == E::TopLeft || e == E::TopRight) r.top += dy;
        if (e == E::Bottom || e == E::BottomLeft || e == E::BottomRight) r.bottom += dy;
      }
      // Only reported: the surface's record changes when the program answers with Place.
      m_drag.surface->m_events.OnChanged(r, SurfaceChange::Placed);
    }
    if (kind == MouseKind::LeftUp) m_drag = Drag{};
    Pump();
    return;
  }
  // Outside every surface the pointer still moves; the first surface hears of
  // it. Over a covering window it is that window's.
  if (Covered(m_cursor)) {
    Pump();
    return;
  }
  HeadlessSurface* top = TopAt(m_cursor);
  if (top == nullptr && !m_surfaces.empty()) top = m_surfaces.front();
  if (top != nullptr) top->m_events.OnMouse(kind, m_cursor);
  Pump();
}

void HeadlessDriver::MouseMove(int x, int y) { Mouse(MouseKind::Move, x, y); }
void HeadlessDriver::MouseDown(int x, int y) { Mouse(MouseKind::LeftDown, x, y); }
void HeadlessDriver::MouseUp(int x, int y) { Mouse(MouseKind::LeftUp, x, y); }
void HeadlessDriver::Click(int x, int y) {
  MouseDown(x, y);
  MouseUp(x, y);
}

bool HeadlessDriver::KeyDown(KeyCode key, bool repeat) {
  bool consumed = false;
  if (m_pageFocus != nullptr) {
    // Kept for comparison only: OnKey may move the focus or destroy the view, and then the key is
    // not recorded as reaching a page.
    HeadlessWebView* page = m_pageFocus;
    consumed = page->m_events.OnKey(key, true, repeat);
    if (!consumed && m_pageFocus == page) m_keysToPages.push_back(key);
  } else if (!m_surfaces.empty()) {
    consumed = m_surfaces.front()->m_events.OnKey(key, true, repeat);
  }
  Pump();
  return consumed;
}

bool HeadlessDriver::KeyUp(KeyCode key) {
  bool consumed = false;
  if (m_pageFocus != nullptr) consumed = m_pageFocus->m_events.OnKey(key, false, false);
  else if (!m_surfaces.empty()) consumed = m_surfaces.front()->m_events.OnKey(key, false, false);
  Pump();
  return consumed;
}

void HeadlessDriver::ChangeSurface(WindowId top, const Rect& screenRect, SurfaceChange change) {
  if (HeadlessSurface* surface = FindSurface(top)) surface->m_events.OnChanged(screenRect, change);
  Pump();
}

void HeadlessDriver::FocusPage(WindowId browser) {
  // An unknown handle leaves no page focused, and keys go to the first surface again.
  m_pageFocus = FindWebView(browser);
  if (m_pageFocus != nullptr) m_pageFocus->m_events.OnFocused();
  Pump();
}

// ---- Web views ----

std::map<WindowId, const WebViewState*> HeadlessDriver::WebViews() const {
  std::map<WindowId, const WebViewState*> views;
  for (const HeadlessWebView* v : m_views) views[v->m_window] = &v->m_state;
  return views;
}

const WebViewState* HeadlessDriver::WebViewOf(WindowId browser) const {
  HeadlessWebView* view = FindWebView(browser);
  return view != nullptr ? &view->m_state : nullptr;
}

std::u16string HeadlessDriver::DocumentOf(WindowId browser) const {
  const WebViewState* view = WebViewOf(browser);
  return view != nullptr ? view->document : u"";
}

void HeadlessDriver::CompleteDocument(WindowId browser, bool topFrame, const std::u16string& url) {
  HeadlessWebView* view = FindWebView(browser);
  if (view == nullptr) return;
  const auto& sent = view->m_state.navigations;
  // The address given wins, then the last navigation, then an empty one.
  std::u16string address = !url.empty() ? url : sent.empty() ? u"" : sent.back();
  // Set before the event, so that a handler asking DocumentUrl gets the new address.
  if (topFrame) view->m_state.document = address;
  view->m_events.OnDocumentComplete(topFrame, address);
  Pump();
}

void HeadlessDriver::PageCall(WindowId browser, const std::u16string& frameUrl, unsigned object,
                            const std::u16string& method, const std::vector<PageValue>& args, bool topFrame) {
  if (HeadlessWebView* view = FindWebView(browser)) view->m_events.OnPageCall(frameUrl, topFrame, object, method, args);
  Pump();
}

// ---- Pictures ----

const SurfaceRecord* HeadlessDriver::SurfaceOf(WindowId top) const {
  HeadlessSurface* s = FindSurface(top);
  return s != nullptr ? &s->m_state : nullptr;
}

cairo_surface_t* HeadlessDriver::Render(WindowId top) {
  HeadlessSurface* surface = FindSurface(top);
  if (surface == nullptr) return nullptr;
  SurfaceRecord& s = surface->m_state;
  int w = std::max(1, static_cast<int>(s.rect.right - s.rect.left));
  int h = std::max(1, static_cast<int>(s.rect.bottom - s.rect.top));
  if (s.image == nullptr || cairo_image_surface_get_width(s.image) != w || cairo_image_surface_get_height(s.image) != h) {
    if (s.image != nullptr) cairo_surface_destroy(s.image);
    s.image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // A new image has no content yet, so the whole of it counts as damaged.
    s.damage = Rect{0, 0, w, h};
  }
  if (s.damage.right > s.damage.left && s.damage.bottom > s.damage.top) {
    cairo_surface_t* image = s.image;
    cairo_t* cr = cairo_create(image);
    CairoPainter painter(cr);
    // Cleared before painting: an Invalidate from within OnPaint then counts for the next Render.
    Rect damage = std::exchange(s.damage, Rect{});
    surface->m_events.OnPaint(painter, damage);
    cairo_destroy(cr);
    // Pixel reads the image's memory directly, so pending drawing must have reached it.
    cairo_surface_flush(image);
  }
  return s.image;
}

Color HeadlessDriver::Pixel(WindowId top, int x, int y) {
  cairo_surface_t* img = Render(top);
  // The value for a missing surface or a point outside cannot be mistaken for a pixel, whose top
  // byte comes out zero below.
  if (img == nullptr || x < 0 || y < 0 || x >= cairo_image_surface_get_width(img) ||
      y >= cairo_image_surface_get_height(img))
    return 0xFFFFFFFF;
  const unsigned char* data = cairo_image_surface_get_data(img);
  // Rows lie a stride apart and pixels are 4 bytes wide. A stored 0xFF112233 comes out as
  // 0x00332211.
  std::uint32_t px = *reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(img) + x * 4);
  // Cairo's 0xAARRGGBB as 0x00BBGGRR.
  return ((px >> 16) & 0xFF) | (px & 0xFF00) | ((px & 0xFF) << 16);
}

bool HeadlessDriver::SavePng(WindowId top, const std::string& path) {
  cairo_surface_t* img = Render(top);
  return img != nullptr && cairo_surface_write_to_png(img, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace zhost
