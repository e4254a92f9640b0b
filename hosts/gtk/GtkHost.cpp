#include "GtkHost.h"

#include <algorithm>
#include <climits>

#include "CairoPainter.h"
#include "GtkConvert.h"
#include "DesktopMinimizes.h"
#include "UrlOrigin.h"

namespace zhost {

namespace {

const char* CursorName(CursorShape shape) {
  switch (shape) {
    case CursorShape::SizeNWSE: return "nwse-resize";
    case CursorShape::SizeNESW: return "nesw-resize";
    case CursorShape::SizeWE: return "ew-resize";
    case CursorShape::SizeNS: return "ns-resize";
    case CursorShape::Hand: return "pointer";
    case CursorShape::Arrow: break;
  }
  return "default";
}

gboolean OnDue(gpointer) { return G_SOURCE_REMOVE; }

}  // namespace

GtkHost::GtkHost()
    : m_stranded(StrandedWindows::Desktop{[this] { return m_tray.Shown(); },
                                          [] { return DesktopMinimizes(gdk_display_get_default()); },
                                          [this](bool stranded) { m_activation.Offer(stranded); }}) {
  m_tray.SetPointer(&m_pointer);
  // Later, from the loop: the icon goes while the program closes its window,
  // which is no reason to minimize that window first.
  m_tray.SetShownChanged([this] {
    if (m_trayChangedSource == 0) m_trayChangedSource = g_idle_add(OnTrayChanged, this);
  });
  m_webEngine.SetShell(m_shell);
}

// The layer lets go of its surfaces, views and icons before its host goes.
GtkHost::~GtkHost() {
  m_tray.SetShownChanged(nullptr);
  if (m_trayChangedSource != 0) g_source_remove(m_trayChangedSource);
  for (auto& [shape, cursor] : m_cursors) g_object_unref(cursor);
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

Rect GtkHost::ScreenRect() {
  GdkMonitor* monitor = Monitor();
  if (monitor == nullptr) return Rect{};
  GdkRectangle r;
  gdk_monitor_get_geometry(monitor, &r);
  return RectOf(r.x, r.y, r.width, r.height);
}

Rect GtkHost::WorkArea() {
  if (!IsEmpty(m_workArea)) return m_workArea;
  GdkMonitor* monitor = Monitor();
  if (monitor == nullptr) return Rect{};
  GdkRectangle r;
  gdk_monitor_get_workarea(monitor, &r);
  return RectOf(r.x, r.y, r.width, r.height);
}

void GtkHost::SetCursor(CursorShape shape) {
  auto it = m_cursors.find(shape);
  if (it == m_cursors.end()) {
    GdkDisplay* display = gdk_display_get_default();
    GdkCursor* cursor = display != nullptr ? gdk_cursor_new_from_name(display, CursorName(shape)) : nullptr;
    if (cursor != nullptr) it = m_cursors.emplace(shape, cursor).first;
  }
  m_cursor = it != m_cursors.end() ? it->second : nullptr;  // none: the default
  for (GtkSurface* surface : m_surfaces) surface->SetCursor(m_cursor);
}

void GtkHost::ApplyCursor(GtkSurface& surface) const {
  if (m_cursor != nullptr) surface.SetCursor(m_cursor);
}

FontMetrics GtkHost::MeasureFont(const FontSpec& font) { return CairoPainter::Measure(font); }

// ---- Surfaces ----

std::unique_ptr<Surface> GtkHost::CreateSurface(SurfaceEvents& events, const Rect& screenRect, bool taskbarEntry,
                                                WindowId) {
  return std::make_unique<GtkSurface>(*this, events, screenRect, taskbarEntry);
}

void GtkHost::Detach(GtkSurface* surface) { m_surfaces.erase(surface); }

gboolean GtkHost::OnTrayChanged(gpointer self) {
  auto* host = static_cast<GtkHost*>(self);
  host->m_trayChangedSource = 0;
  host->m_stranded.TrayChanged();
  return G_SOURCE_REMOVE;
}

void GtkHost::EndSession() {
  // Open boxes answer as closed (a question: Cancel), then every surface is
  // closed as the window manager closes it: the program's close without the
  // question.
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next)
    if (GTK_IS_DIALOG(w->data)) gtk_window_close(GTK_WINDOW(w->data));
  g_list_free(windows);
  std::set<GtkSurface*> surfaces = m_surfaces;
  for (GtkSurface* surface : surfaces)
    if (m_surfaces.count(surface) != 0) gtk_window_close(surface->Window());
}

std::u16string GtkHost::OriginOf(const std::u16string& url) { return UrlOrigin(url); }

}  // namespace zhost
