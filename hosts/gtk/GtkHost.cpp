#include "GtkHost.h"

#include <algorithm>
#include <climits>

#include "AppFolders.h"
#include "CairoPainter.h"
#include "GtkConvert.h"
#include "WinConst.h"
#include "host/Text.h"

namespace zhost {

namespace {

const char* CursorName(unsigned cursorId) {
  switch (cursorId) {
    case IDC_SIZENWSE_ID: return "nwse-resize";
    case IDC_SIZENESW_ID: return "nesw-resize";
    case IDC_SIZEWE_ID: return "ew-resize";
    case IDC_SIZENS_ID: return "ns-resize";
    case IDC_HAND_ID: return "pointer";
    default: return "default";
  }
}

gboolean OnDue(gpointer) { return G_SOURCE_REMOVE; }

}  // namespace

GtkHost::GtkHost() { m_tray.SetPointer(&m_pointer); }

GtkHost::~GtkHost() {
  // Views first: they lie on the surfaces.
  for (auto& [top, surface] : m_surfaces) m_webViews.DestroyOn(*surface);
  m_surfaces.clear();
  for (auto& [id, cursor] : m_cursors) g_object_unref(cursor);
}

void GtkHost::SetSink(HostSink* sink) {
  m_sink = sink;
  m_webViews.SetSink(sink);
  m_shell.SetSink(sink);
  m_tray.SetSink(sink);
  for (auto& [top, surface] : m_surfaces) surface->SetSink(sink);
}

// ---- Time and loop ----

std::int64_t GtkHost::NowMs() { return g_get_monotonic_time() / 1000; }

bool GtkHost::WaitForWork(std::int64_t dueMs) {
  // One blocking turn of GLib's loop; a timeout source wakes it for the
  // layer's next timer. Nothing runs on its own while the program is idle.
  GSource* due = nullptr;
  if (dueMs >= 0) {
    std::int64_t wait = std::clamp<std::int64_t>(dueMs - NowMs(), 0, INT_MAX);
    due = g_timeout_source_new(static_cast<guint>(wait));
    g_source_set_callback(due, OnDue, nullptr, nullptr);
    g_source_attach(due, nullptr);
  }
  g_main_context_iteration(nullptr, TRUE);
  if (due != nullptr) {
    g_source_destroy(due);
    g_source_unref(due);
  }
  return true;
}

void GtkHost::Wake() { g_main_context_wakeup(nullptr); }

// ---- Screen ----

GdkMonitor* GtkHost::Monitor() const {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return nullptr;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  return monitor != nullptr ? monitor : gdk_display_get_monitor(display, 0);
}

RECT GtkHost::ScreenRect() {
  GdkMonitor* monitor = Monitor();
  if (monitor == nullptr) return RECT{};
  GdkRectangle r;
  gdk_monitor_get_geometry(monitor, &r);
  return RectOf(r.x, r.y, r.width, r.height);
}

RECT GtkHost::WorkArea() {
  GdkMonitor* monitor = Monitor();
  if (monitor == nullptr) return RECT{};
  GdkRectangle r;
  gdk_monitor_get_workarea(monitor, &r);
  return RectOf(r.x, r.y, r.width, r.height);
}

int GtkHost::FullScreenWidth() {
  RECT work = WorkArea();
  return work.right - work.left;
}

POINT GtkHost::CursorPos() { return m_pointer.Position(); }

GdkCursor* GtkHost::Cursor(unsigned cursorId) {
  auto it = m_cursors.find(cursorId);
  if (it != m_cursors.end()) return it->second;
  GdkDisplay* display = gdk_display_get_default();
  GdkCursor* cursor = display != nullptr ? gdk_cursor_new_from_name(display, CursorName(cursorId)) : nullptr;
  if (cursor != nullptr) m_cursors[cursorId] = cursor;
  return cursor;
}

void GtkHost::SetCursor(unsigned cursorId) {
  m_cursor = Cursor(cursorId);
  for (auto& [top, surface] : m_surfaces) surface->SetCursor(m_cursor);
}

FontMetrics GtkHost::MeasureFont(const FontSpec& font) { return CairoPainter::Measure(font); }

// ---- Surfaces ----

GtkSurface* GtkHost::Surface(HWND top) const {
  auto it = m_surfaces.find(top);
  return it == m_surfaces.end() ? nullptr : it->second.get();
}

void GtkHost::SurfaceCreate(HWND top, const RECT& screenRect, bool taskbarEntry) {
  SurfaceDestroy(top);
  m_surfaces[top] = std::make_unique<GtkSurface>(top, m_sink, screenRect, taskbarEntry);
}

void GtkHost::SurfaceDestroy(HWND top) {
  auto it = m_surfaces.find(top);
  if (it == m_surfaces.end()) return;
  m_webViews.DestroyOn(*it->second);
  m_surfaces.erase(it);
}

void GtkHost::SurfacePlace(HWND top, const RECT& screenRect) {
  if (GtkSurface* s = Surface(top)) s->Place(screenRect);
}

void GtkHost::SurfaceShow(HWND top, SurfaceState state) {
  GtkSurface* s = Surface(top);
  if (s == nullptr) return;
  s->Show(state);
  if (m_cursor != nullptr) s->SetCursor(m_cursor);  // its GDK window exists once shown
}

void GtkHost::SurfaceSetTitle(HWND top, const std::u16string& title) {
  if (GtkSurface* s = Surface(top)) s->SetTitle(title);
}

void GtkHost::SurfaceSetIcon(HWND top, const DibPtr& icon) {
  if (GtkSurface* s = Surface(top)) s->SetIcon(icon);
}

void GtkHost::SurfaceInvalidate(HWND top, const RECT& clientRect) {
  if (GtkSurface* s = Surface(top)) s->Invalidate(clientRect);
}

void GtkHost::SurfaceBeginMove(HWND top, POINT) {
  // The press that started it is the surface's own, with its real time.
  if (GtkSurface* s = Surface(top)) s->BeginMove();
}

void GtkHost::SurfaceBeginResize(HWND top, unsigned edge, POINT) {
  if (GtkSurface* s = Surface(top)) s->BeginResize(edge);
}

void GtkHost::SurfaceTakeFocus(HWND top) {
  if (GtkSurface* s = Surface(top)) s->TakeFocus();
}

// ---- Web views ----

void GtkHost::WebViewCreate(HWND browser, HWND top) {
  if (GtkSurface* s = Surface(top)) m_webViews.Create(browser, *s);
}

void GtkHost::WebViewDestroy(HWND browser) { m_webViews.Destroy(browser); }

void GtkHost::WebViewPlace(HWND browser, const RECT& rc, bool visible) { m_webViews.Place(browser, rc, visible); }

void GtkHost::WebViewNavigate(HWND browser, const std::u16string& url) { m_webViews.Navigate(browser, url); }

// ---- Shell ----

int GtkHost::MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, unsigned type) {
  GtkSurface* s = Surface(owner);
  return m_shell.MessageBox(s != nullptr ? s->Window() : nullptr, text, caption, type);
}

unsigned GtkHost::PopupMenu(HWND owner, const std::vector<MenuItem>& items, POINT screen) {
  GtkSurface* s = Surface(owner);
  return m_shell.PopupMenu(s != nullptr ? s->Window() : nullptr, items, screen);
}

bool GtkHost::OpenExternal(const std::u16string& address) { return m_shell.OpenExternal(address); }

bool GtkHost::TrayAdd(const TrayIcon& icon) { return m_tray.Add(icon); }
bool GtkHost::TrayRemove(HWND owner, unsigned id) { return m_tray.Remove(owner, id); }

std::u16string GtkHost::CacheFolder() {
  std::string folder = AppCacheFolder();
  return folder.empty() ? std::u16string() : ModelPath(folder);
}

}  // namespace zhost
