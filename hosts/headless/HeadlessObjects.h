// The headless host's surfaces, web views and tray icons: the objects the
// layer holds, shared by the host and its driver.
#pragma once

#include <algorithm>
#include <optional>

#include "HeadlessHost.h"

namespace zhost {

// The smallest rectangle around both. An empty one is passed over, or cleared damage at {0, 0, 0,
// 0} would stretch every union to the origin: with {50, 50, 60, 60} it gives just that. Two
// separate areas also take in what lies between them.
inline Rect Union(const Rect& a, const Rect& b) {
  if (a.right <= a.left || a.bottom <= a.top) return b;
  if (b.right <= b.left || b.bottom <= b.top) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// Keeps what the program asked of a window in m_state, and the sink the driver reports to in
// m_events. The sink is held by reference and must outlive the surface.
class HeadlessHost::HeadlessSurface final : public Surface {
 public:
  HeadlessSurface(HeadlessHost& host, SurfaceEvents& events, WindowId window)
      : m_events(events), m_window(window), m_host(host) {
    m_host.m_surfaces.push_back(this);
  }
  ~HeadlessSurface() override {
    if (m_state.image != nullptr) cairo_surface_destroy(m_state.image);
    // A drag left behind would have the next mouse event call into a destroyed surface.
    if (m_host.m_drag.surface == this) m_host.m_drag = Drag{};
    std::erase(m_host.m_surfaces, this);
  }

  // Raises no OnChanged and adds no damage; Render notices a changed size by itself and repaints
  // it all.
  void Place(const Rect& screenRect) override { m_state.rect = screenRect; }
  void Show(SurfaceState state) override { m_state.state = state; }
  void SetTitle(const std::u16string& title) override { m_state.title = title; }
  void SetIcon(const PicturePtr& icon) override { m_state.icon = icon; }
  void Invalidate(const Rect& clientRect) override { m_state.damage = Union(m_state.damage, clientRect); }
  // The rectangle is copied, so a Place during the drag does not shift the base that offsets are
  // added to.
  void BeginMove(Point screen) override { m_host.m_drag = Drag{this, std::nullopt, screen, m_state.rect}; }
  void BeginResize(ResizeEdge edge, Point screen) override { m_host.m_drag = Drag{this, edge, screen, m_state.rect}; }
  // Takes the focus from whichever page has it; keys then go to the host's first surface, which
  // need not be this one.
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
    // Keys would otherwise still be sent to the destroyed view.
    if (m_host.m_pageFocus == this) m_host.m_pageFocus = nullptr;
    std::erase(m_host.m_views, this);
  }

  void Place(const Rect& rc, bool visible) override {
    m_state.rect = rc;
    m_state.visible = visible;
    // Added even when the rectangle is unchanged or the view hidden, so the list shows each call.
    m_state.placements.push_back(rc);
  }
  // Loads nothing: the document's address changes only when the driver completes a top-frame
  // document.
  void Navigate(const std::u16string& url) override { m_state.navigations.push_back(url); }
  std::u16string DocumentUrl() override { return m_state.document; }
  bool ScriptLookup(const std::u16string& name) override {
    // One list serves all views, whichever document they show.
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
    // An empty tip or a null icon keeps the earlier one, so either can be changed alone.
    if (!tip.empty()) m_state.tip = tip;
    if (icon) m_state.icon = icon;
    return true;
  }

  TrayEvents& m_events;
  TrayIconState m_state;

 private:
  HeadlessHost& m_host;
};

}  // namespace zhost
