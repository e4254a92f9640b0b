#include "HeadlessHost.h"

#include <algorithm>
#include <utility>

#include "CairoPainter.h"
#include "UrlOrigin.h"

namespace zhost {

namespace {

Rect Union(const Rect& a, const Rect& b) {
  if (a.right <= a.left || a.bottom <= a.top) return b;
  if (b.right <= b.left || b.bottom <= b.top) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

}  // namespace

// ---- The objects the layer holds ----

class HeadlessHost::HeadlessSurface final : public Surface {
 public:
  HeadlessSurface(HeadlessHost& host, SurfaceEvents& events, WindowId window)
      : m_events(events), m_window(window), m_host(host) {
    m_host.m_surfaces.push_back(this);
  }
  ~HeadlessSurface() override {
    if (m_state.image != nullptr) cairo_surface_destroy(m_state.image);
    if (m_host.m_drag.surface == this) m_host.m_drag = Drag{};
    std::erase(m_host.m_surfaces, this);
  }

  void Place(const Rect& screenRect) override { m_state.rect = screenRect; }
  void Show(SurfaceState state) override { m_state.state = state; }
  void SetTitle(const std::u16string& title) override { m_state.title = title; }
  void SetIcon(const PicturePtr& icon) override { m_state.icon = icon; }
  void Invalidate(const Rect& clientRect) override { m_state.damage = Union(m_state.damage, clientRect); }
  void BeginMove(Point screen) override { m_host.m_drag = Drag{this, std::nullopt, screen, m_state.rect}; }
  void BeginResize(ResizeEdge edge, Point screen) override { m_host.m_drag = Drag{this, edge, screen, m_state.rect}; }
  void TakeFocus() override { m_host.m_pageFocus = nullptr; }
  bool ShowsAt(Point screen) override { return !m_host.Covered(screen); }
  std::unique_ptr<WebView> CreateWebView(WebViewEvents& events, WindowId window) override;

  SurfaceEvents& m_events;
  WindowId m_window;
  SurfaceRecord m_state;

 private:
  HeadlessHost& m_host;
};

class HeadlessHost::HeadlessWebView final : public WebView {
 public:
  HeadlessWebView(HeadlessHost& host, WebViewEvents& events, WindowId window, WindowId top)
      : m_events(events), m_window(window), m_host(host) {
    m_state.top = top;
    m_host.m_views.push_back(this);
  }
  ~HeadlessWebView() override {
    if (m_host.m_pageFocus == this) m_host.m_pageFocus = nullptr;
    std::erase(m_host.m_views, this);
  }

  void Place(const Rect& rc, bool visible) override {
    m_state.rect = rc;
    m_state.visible = visible;
    m_state.placements.push_back(rc);
  }
  void Navigate(const std::u16string& url) override { m_state.navigations.push_back(url); }
  std::u16string DocumentUrl() override { return m_state.document; }
  bool ScriptLookup(const std::u16string& name) override {
    const auto& names = m_host.m_pageFunctions;
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  void CallFunction(const std::u16string& name, const std::vector<PageValue>& args) override {
    m_host.m_functionCalls.push_back(PageCallRecord{m_window, name, args});
  }
  void SetMuted(bool muted) override { m_state.muted = muted; }

  WebViewEvents& m_events;
  WindowId m_window;
  WebViewState m_state;

 private:
  HeadlessHost& m_host;
};

class HeadlessHost::HeadlessTrayIcon final : public TrayIcon {
 public:
  HeadlessTrayIcon(HeadlessHost& host, TrayEvents& events) : m_events(events), m_host(host) {
    m_host.m_tray.push_back(this);
  }
  ~HeadlessTrayIcon() override { std::erase(m_host.m_tray, this); }
  bool Update(const std::u16string& tip, const PicturePtr& icon) override {
    if (!tip.empty()) m_state.tip = tip;
    if (icon) m_state.icon = icon;
    return true;
  }

  TrayEvents& m_events;
  TrayIconState m_state;

 private:
  HeadlessHost& m_host;
};

std::unique_ptr<WebView> HeadlessHost::HeadlessSurface::CreateWebView(WebViewEvents& events, WindowId window) {
  return std::make_unique<HeadlessWebView>(m_host, events, window, m_window);
}

// ---- Host ----

HeadlessHost::HeadlessHost() = default;

// The layer lets go of every object before its host goes.
HeadlessHost::~HeadlessHost() = default;

bool HeadlessHost::WaitForWork(std::int64_t) {
  if (m_idleSteps.empty()) return false;
  auto step = std::move(m_idleSteps.front());
  m_idleSteps.pop_front();
  step();
  return true;
}

FontMetrics HeadlessHost::MeasureFont(const FontSpec& font) { return CairoPainter::Measure(font); }

std::unique_ptr<Surface> HeadlessHost::CreateSurface(SurfaceEvents& events, const Rect& screenRect,
                                                     bool taskbarEntry, WindowId window) {
  auto surface = std::make_unique<HeadlessSurface>(*this, events, window);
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

// ---- Shell ----

BoxAnswer HeadlessHost::MessageBox(Surface* owner, const std::u16string& text, const std::u16string& caption,
                                   BoxType type) {
  auto* surface = static_cast<HeadlessSurface*>(owner);
  m_boxes.push_back(MessageBoxCall{surface != nullptr ? surface->m_window : nullptr, text, caption, type});
  if (m_boxAnswers.empty()) return BoxAnswer::Cancel;
  BoxAnswer answer = m_boxAnswers.front();
  m_boxAnswers.pop_front();
  return answer;
}

unsigned HeadlessHost::PopupMenu(Surface* owner, const std::vector<MenuItem>& items, Point screen) {
  auto* surface = static_cast<HeadlessSurface*>(owner);
  m_menus.push_back(MenuCall{surface != nullptr ? surface->m_window : nullptr, items, screen});
  if (m_menuAnswers.empty()) return 0;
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

std::vector<const TrayIconState*> HeadlessHost::TrayIcons() const {
  std::vector<const TrayIconState*> icons;
  for (const HeadlessTrayIcon* icon : m_tray) icons.push_back(&icon->m_state);
  return icons;
}

void HeadlessHost::TrayEvent(zhost::TrayEvent event, size_t index) {
  if (index < m_tray.size()) m_tray[index]->m_events.OnTrayEvent(event);
  Pump();
}

// ---- Clock ----

void HeadlessHost::Pump() {
  if (m_loop != nullptr) m_loop->Pump();
}

void HeadlessHost::Advance(std::int64_t ms) {
  std::int64_t target = m_now + ms;
  for (;;) {
    std::int64_t due = m_loop != nullptr ? m_loop->NextTimerDue() : -1;
    if (due < 0 || due > target) break;
    m_now = std::max(m_now, due);
    Pump();
  }
  m_now = target;
  Pump();
}

// ---- Input ----

bool HeadlessHost::Covered(Point p) const {
  return std::any_of(m_covers.begin(), m_covers.end(), [&](const Rect& r) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
  });
}

HeadlessHost::HeadlessSurface* HeadlessHost::TopAt(Point p) const {
  for (HeadlessSurface* s : m_surfaces) {
    const SurfaceRecord& r = s->m_state;
    if ((r.state == SurfaceState::Normal || r.state == SurfaceState::Maximized) && p.x >= r.rect.left &&
        p.x < r.rect.right && p.y >= r.rect.top && p.y < r.rect.bottom)
      return s;
  }
  return nullptr;
}

void HeadlessHost::Mouse(MouseKind kind, int x, int y) {
  m_cursor = Point{x, y};
  if (m_drag.surface != nullptr) {
    // The interactive move or resize owns the pointer until the button is released.
    if (kind == MouseKind::Move) {
      int dx = x - m_drag.start.x, dy = y - m_drag.start.y;
      Rect r = m_drag.startRect;
      if (!m_drag.edge) {
        r = Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
      } else {
        using E = ResizeEdge;
        E e = *m_drag.edge;
        if (e == E::Left || e == E::TopLeft || e == E::BottomLeft) r.left += dx;
        if (e == E::Right || e == E::TopRight || e == E::BottomRight) r.right += dx;
        if (e == E::Top || e == E::TopLeft || e == E::TopRight) r.top += dy;
        if (e == E::Bottom || e == E::BottomLeft || e == E::BottomRight) r.bottom += dy;
      }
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

void HeadlessHost::MouseMove(int x, int y) { Mouse(MouseKind::Move, x, y); }
void HeadlessHost::MouseDown(int x, int y) { Mouse(MouseKind::LeftDown, x, y); }
void HeadlessHost::MouseUp(int x, int y) { Mouse(MouseKind::LeftUp, x, y); }
void HeadlessHost::Click(int x, int y) {
  MouseDown(x, y);
  MouseUp(x, y);
}

bool HeadlessHost::KeyDown(KeyCode key, bool repeat) {
  bool consumed = false;
  if (m_pageFocus != nullptr) {
    HeadlessWebView* page = m_pageFocus;
    consumed = page->m_events.OnKey(key, true, repeat);
    if (!consumed && m_pageFocus == page) m_keysToPages.push_back(key);
  } else if (!m_surfaces.empty()) {
    consumed = m_surfaces.front()->m_events.OnKey(key, true, repeat);
  }
  Pump();
  return consumed;
}

bool HeadlessHost::KeyUp(KeyCode key) {
  bool consumed = false;
  if (m_pageFocus != nullptr) consumed = m_pageFocus->m_events.OnKey(key, false, false);
  else if (!m_surfaces.empty()) consumed = m_surfaces.front()->m_events.OnKey(key, false, false);
  Pump();
  return consumed;
}

void HeadlessHost::ChangeSurface(WindowId top, const Rect& screenRect, SurfaceChange change) {
  if (HeadlessSurface* surface = FindSurface(top)) surface->m_events.OnChanged(screenRect, change);
  Pump();
}

void HeadlessHost::FocusPage(WindowId browser) {
  m_pageFocus = FindWebView(browser);
  if (m_pageFocus != nullptr) m_pageFocus->m_events.OnFocused();
  Pump();
}

// ---- Web views ----

std::map<WindowId, const WebViewState*> HeadlessHost::WebViews() const {
  std::map<WindowId, const WebViewState*> views;
  for (const HeadlessWebView* v : m_views) views[v->m_window] = &v->m_state;
  return views;
}

const WebViewState* HeadlessHost::WebViewOf(WindowId browser) const {
  HeadlessWebView* view = FindWebView(browser);
  return view != nullptr ? &view->m_state : nullptr;
}

std::u16string HeadlessHost::DocumentOf(WindowId browser) const {
  const WebViewState* view = WebViewOf(browser);
  return view != nullptr ? view->document : u"";
}

void HeadlessHost::CompleteDocument(WindowId browser, bool topFrame, const std::u16string& url) {
  HeadlessWebView* view = FindWebView(browser);
  if (view == nullptr) return;
  const auto& sent = view->m_state.navigations;
  std::u16string address = !url.empty() ? url : sent.empty() ? u"" : sent.back();
  if (topFrame) view->m_state.document = address;
  view->m_events.OnDocumentComplete(topFrame, address);
  Pump();
}

void HeadlessHost::PageCall(WindowId browser, const std::u16string& frameUrl, unsigned object,
                            const std::u16string& method, const std::vector<PageValue>& args, bool topFrame) {
  if (HeadlessWebView* view = FindWebView(browser)) view->m_events.OnPageCall(frameUrl, topFrame, object, method, args);
  Pump();
}

// ---- Pictures ----

const SurfaceRecord* HeadlessHost::SurfaceOf(WindowId top) const {
  HeadlessSurface* s = FindSurface(top);
  return s != nullptr ? &s->m_state : nullptr;
}

cairo_surface_t* HeadlessHost::Render(WindowId top) {
  HeadlessSurface* surface = FindSurface(top);
  if (surface == nullptr) return nullptr;
  SurfaceRecord& s = surface->m_state;
  int w = std::max(1, static_cast<int>(s.rect.right - s.rect.left));
  int h = std::max(1, static_cast<int>(s.rect.bottom - s.rect.top));
  if (s.image == nullptr || cairo_image_surface_get_width(s.image) != w || cairo_image_surface_get_height(s.image) != h) {
    if (s.image != nullptr) cairo_surface_destroy(s.image);
    s.image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    s.damage = Rect{0, 0, w, h};
  }
  if (s.damage.right > s.damage.left && s.damage.bottom > s.damage.top) {
    cairo_surface_t* image = s.image;
    cairo_t* cr = cairo_create(image);
    CairoPainter painter(cr);
    Rect damage = std::exchange(s.damage, Rect{});
    surface->m_events.OnPaint(painter, damage);
    cairo_destroy(cr);
    cairo_surface_flush(image);
  }
  return s.image;
}

Color HeadlessHost::Pixel(WindowId top, int x, int y) {
  cairo_surface_t* img = Render(top);
  if (img == nullptr || x < 0 || y < 0 || x >= cairo_image_surface_get_width(img) ||
      y >= cairo_image_surface_get_height(img))
    return 0xFFFFFFFF;
  const unsigned char* data = cairo_image_surface_get_data(img);
  std::uint32_t px = *reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(img) + x * 4);
  // Cairo's 0xAARRGGBB as 0x00BBGGRR.
  return ((px >> 16) & 0xFF) | (px & 0xFF00) | ((px & 0xFF) << 16);
}

bool HeadlessHost::SavePng(WindowId top, const std::string& path) {
  cairo_surface_t* img = Render(top);
  return img != nullptr && cairo_surface_write_to_png(img, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace zhost
