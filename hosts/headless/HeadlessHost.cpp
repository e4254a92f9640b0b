#include "HeadlessHost.h"

#include <algorithm>
#include <utility>

#include "CairoPainter.h"
#include "UrlOrigin.h"
#include "WinConst.h"

namespace zhost {

namespace {
RECT Union(const RECT& a, const RECT& b) {
  if (a.right <= a.left || a.bottom <= a.top) return b;
  if (b.right <= b.left || b.bottom <= b.top) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}
}  // namespace

HeadlessHost::HeadlessHost() = default;

HeadlessHost::~HeadlessHost() {
  for (auto& [hwnd, s] : m_surfaces)
    if (s.image != nullptr) cairo_surface_destroy(s.image);
}

bool HeadlessHost::WaitForWork(std::int64_t) {
  if (m_idleSteps.empty()) return false;
  auto step = std::move(m_idleSteps.front());
  m_idleSteps.pop_front();
  step();
  return true;
}

FontMetrics HeadlessHost::MeasureFont(const FontSpec& font) { return CairoPainter::Measure(font); }

void HeadlessHost::SurfaceCreate(HWND top, const RECT& screenRect, bool taskbarEntry) {
  SurfaceRecord& s = m_surfaces[top];
  s.rect = screenRect;
  s.taskbarEntry = taskbarEntry;
}

void HeadlessHost::SurfaceDestroy(HWND top) {
  auto it = m_surfaces.find(top);
  if (it == m_surfaces.end()) return;
  if (it->second.image != nullptr) cairo_surface_destroy(it->second.image);
  m_surfaces.erase(it);
  if (m_drag.top == top) m_drag = Drag{};
}

void HeadlessHost::SurfacePlace(HWND top, const RECT& screenRect) {
  auto it = m_surfaces.find(top);
  if (it != m_surfaces.end()) it->second.rect = screenRect;
}

void HeadlessHost::SurfaceShow(HWND top, SurfaceState state) {
  auto it = m_surfaces.find(top);
  if (it != m_surfaces.end()) it->second.state = state;
}

void HeadlessHost::SurfaceSetTitle(HWND top, const std::u16string& title) {
  auto it = m_surfaces.find(top);
  if (it != m_surfaces.end()) it->second.title = title;
}

void HeadlessHost::SurfaceSetIcon(HWND top, const DibPtr& icon) {
  auto it = m_surfaces.find(top);
  if (it != m_surfaces.end()) it->second.icon = icon;
}

void HeadlessHost::SurfaceInvalidate(HWND top, const RECT& clientRect) {
  auto it = m_surfaces.find(top);
  if (it != m_surfaces.end()) it->second.damage = Union(it->second.damage, clientRect);
}

void HeadlessHost::SurfaceBeginMove(HWND top, POINT screen) {
  auto it = m_surfaces.find(top);
  if (it != m_surfaces.end()) m_drag = Drag{top, 0, screen, it->second.rect};
}

void HeadlessHost::SurfaceBeginResize(HWND top, unsigned edge, POINT screen) {
  auto it = m_surfaces.find(top);
  if (it != m_surfaces.end()) m_drag = Drag{top, edge, screen, it->second.rect};
}

void HeadlessHost::WebViewCreate(HWND browser, HWND top) { m_views[browser].top = top; }
void HeadlessHost::WebViewDestroy(HWND browser) {
  m_views.erase(browser);
  if (m_pageFocus == browser) m_pageFocus = nullptr;
}

void HeadlessHost::WebViewPlace(HWND browser, const RECT& rc, bool visible) {
  auto it = m_views.find(browser);
  if (it == m_views.end()) return;
  it->second.rect = rc;
  it->second.visible = visible;
  it->second.placements.push_back(rc);
}

void HeadlessHost::WebViewNavigate(HWND browser, const std::u16string& url) {
  auto it = m_views.find(browser);
  if (it != m_views.end()) it->second.navigations.push_back(url);
}

const WebViewState* HeadlessHost::WebView(HWND browser) const {
  auto it = m_views.find(browser);
  return it == m_views.end() ? nullptr : &it->second;
}

void HeadlessHost::CompleteDocument(HWND browser, bool topFrame, const std::u16string& url) {
  auto it = m_views.find(browser);
  if (it == m_views.end() || m_sink == nullptr) return;
  std::u16string address = !url.empty() ? url : it->second.navigations.empty() ? u"" : it->second.navigations.back();
  if (topFrame) it->second.document = address;
  m_sink->OnDocumentComplete(browser, topFrame, address);
  Pump();
}

std::u16string HeadlessHost::WebViewDocumentUrl(HWND browser) {
  auto it = m_views.find(browser);
  return it == m_views.end() ? u"" : it->second.document;
}

bool HeadlessHost::WebViewScriptLookup(HWND browser, const std::u16string& name) {
  return m_views.count(browser) != 0 &&
         std::find(m_pageFunctions.begin(), m_pageFunctions.end(), name) != m_pageFunctions.end();
}

void HeadlessHost::WebViewCallFunction(HWND browser, const std::u16string& name, const std::vector<PageValue>& args) {
  m_functionCalls.push_back(PageCallRecord{browser, name, args});
}

std::u16string HeadlessHost::OriginOf(const std::u16string& url) { return UrlOrigin(url); }

void HeadlessHost::PageCall(HWND browser, const std::u16string& frameUrl, unsigned object, const std::u16string& method,
                            const std::vector<PageValue>& args, bool topFrame) {
  if (m_sink != nullptr) m_sink->OnPageCall(browser, frameUrl, topFrame, object, method, args);
  Pump();
}

int HeadlessHost::MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, unsigned type) {
  m_boxes.push_back(MessageBoxCall{owner, text, caption, type});
  if (m_boxAnswers.empty()) return IDCANCEL;
  int answer = m_boxAnswers.front();
  m_boxAnswers.pop_front();
  return answer;
}

unsigned HeadlessHost::PopupMenu(HWND owner, const std::vector<MenuItem>& items, POINT screen) {
  m_menus.push_back(MenuCall{owner, items, screen});
  if (m_menuAnswers.empty()) return 0;
  unsigned answer = m_menuAnswers.front();
  m_menuAnswers.pop_front();
  return answer;
}

bool HeadlessHost::OpenExternal(const std::u16string& address) {
  m_external.push_back(address);
  return true;
}

bool HeadlessHost::TrayAdd(const TrayIcon& icon) {
  m_tray[icon.id] = icon;
  return true;
}

bool HeadlessHost::TrayRemove(HWND, unsigned id) { return m_tray.erase(id) > 0; }

void HeadlessHost::TrayEvent(HWND owner, unsigned id, zhost::TrayEvent event) {
  if (m_sink != nullptr) m_sink->OnTrayEvent(owner, id, event);
  Pump();
}

void HeadlessHost::Pump() {
  if (m_sink != nullptr) m_sink->Pump();
}

void HeadlessHost::Advance(std::int64_t ms) {
  std::int64_t target = m_now + ms;
  for (;;) {
    std::int64_t due = m_sink != nullptr ? m_sink->NextTimerDue() : -1;
    if (due < 0 || due > target) break;
    m_now = std::max(m_now, due);
    Pump();
  }
  m_now = target;
  Pump();
}

HWND HeadlessHost::TopAt(POINT p) const {
  for (const auto& [hwnd, s] : m_surfaces)
    if ((s.state == SurfaceState::Normal || s.state == SurfaceState::Maximized) && p.x >= s.rect.left &&
        p.x < s.rect.right && p.y >= s.rect.top && p.y < s.rect.bottom)
      return hwnd;
  return nullptr;
}

void HeadlessHost::Mouse(MouseKind kind, int x, int y) {
  m_cursor = POINT{x, y};
  if (m_drag.top != nullptr) {
    // The interactive move or resize owns the pointer until the button is released.
    if (kind == MouseKind::Move && m_sink != nullptr) {
      int dx = x - m_drag.start.x, dy = y - m_drag.start.y;
      RECT r = m_drag.startRect;
      if (m_drag.edge == 0) {
        r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
      } else {
        unsigned e = m_drag.edge;
        if (e == WMSZ_LEFT || e == WMSZ_TOPLEFT || e == WMSZ_BOTTOMLEFT) r.left += dx;
        if (e == WMSZ_RIGHT || e == WMSZ_TOPRIGHT || e == WMSZ_BOTTOMRIGHT) r.right += dx;
        if (e == WMSZ_TOP || e == WMSZ_TOPLEFT || e == WMSZ_TOPRIGHT) r.top += dy;
        if (e == WMSZ_BOTTOM || e == WMSZ_BOTTOMLEFT || e == WMSZ_BOTTOMRIGHT) r.bottom += dy;
      }
      HWND top = m_drag.top;
      m_sink->OnSurfaceChanged(top, r, SW_SHOW);
    }
    if (kind == MouseKind::LeftUp) m_drag = Drag{};
    Pump();
    return;
  }
  if (m_sink != nullptr) m_sink->OnMouse(TopAt(m_cursor), kind, m_cursor);
  Pump();
}

void HeadlessHost::MouseMove(int x, int y) { Mouse(MouseKind::Move, x, y); }
void HeadlessHost::MouseDown(int x, int y) { Mouse(MouseKind::LeftDown, x, y); }
void HeadlessHost::MouseUp(int x, int y) { Mouse(MouseKind::LeftUp, x, y); }
void HeadlessHost::Click(int x, int y) {
  MouseDown(x, y);
  MouseUp(x, y);
}

bool HeadlessHost::KeyDown(unsigned vk, bool repeat) {
  HWND top = m_surfaces.empty() ? nullptr : m_surfaces.begin()->first;
  bool consumed = m_sink != nullptr && m_sink->OnKey(top, m_pageFocus, vk, true, repeat);
  if (!consumed && m_pageFocus != nullptr) m_keysToPages.push_back(vk);
  Pump();
  return consumed;
}

bool HeadlessHost::KeyUp(unsigned vk) {
  HWND top = m_surfaces.empty() ? nullptr : m_surfaces.begin()->first;
  bool consumed = m_sink != nullptr && m_sink->OnKey(top, m_pageFocus, vk, false, false);
  Pump();
  return consumed;
}

void HeadlessHost::FocusPage(HWND browser) {
  m_pageFocus = browser;
  if (m_sink != nullptr) m_sink->OnBrowserFocused(browser);
  Pump();
}

const SurfaceRecord* HeadlessHost::Surface(HWND top) const {
  auto it = m_surfaces.find(top);
  return it == m_surfaces.end() ? nullptr : &it->second;
}

cairo_surface_t* HeadlessHost::Render(HWND top) {
  auto it = m_surfaces.find(top);
  if (it == m_surfaces.end()) return nullptr;
  SurfaceRecord& s = it->second;
  int w = std::max(1, static_cast<int>(s.rect.right - s.rect.left));
  int h = std::max(1, static_cast<int>(s.rect.bottom - s.rect.top));
  if (s.image == nullptr || cairo_image_surface_get_width(s.image) != w || cairo_image_surface_get_height(s.image) != h) {
    if (s.image != nullptr) cairo_surface_destroy(s.image);
    s.image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    s.damage = RECT{0, 0, w, h};
  }
  if (s.damage.right > s.damage.left && s.damage.bottom > s.damage.top && m_sink != nullptr) {
    cairo_t* cr = cairo_create(s.image);
    CairoPainter painter(cr);
    RECT damage = std::exchange(s.damage, RECT{});
    m_sink->OnPaint(top, painter, damage);
    cairo_destroy(cr);
    cairo_surface_flush(s.image);
  }
  return s.image;
}

COLORREF HeadlessHost::Pixel(HWND top, int x, int y) {
  cairo_surface_t* img = Render(top);
  if (img == nullptr || x < 0 || y < 0 || x >= cairo_image_surface_get_width(img) ||
      y >= cairo_image_surface_get_height(img))
    return 0xFFFFFFFF;
  const unsigned char* data = cairo_image_surface_get_data(img);
  std::uint32_t px = *reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(img) + x * 4);
  return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

bool HeadlessHost::SavePng(HWND top, const std::string& path) {
  cairo_surface_t* img = Render(top);
  return img != nullptr && cairo_surface_write_to_png(img, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace zhost
