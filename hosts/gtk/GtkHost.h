// The desktop host on GTK 3 and WebKitGTK: real windows, input, clock and
// main loop, web views and shell services for the layer.
#pragma once

#include <map>
#include <set>

#include "host/Host.h"

#include "GtkActivation.h"
#include "GtkPointer.h"
#include "GtkSessionEnd.h"
#include "GtkShell.h"
#include "GtkSurface.h"
#include "GtkTray.h"
#include "GtkWebEngine.h"
#include "StrandedWindows.h"

namespace zhost {

class GtkHost final : public Host {
 public:
  // gtk_init must have run.
  GtkHost();
  ~GtkHost() override;

  void SetLoop(Loop* loop) override { m_shell.SetLoop(loop); }

  std::int64_t NowMs() override;
  bool WaitForWork(std::int64_t dueMs) override;
  void Wake() override;

  Rect ScreenRect() override;
  Rect WorkArea() override;
  Point CursorPos() override { return m_pointer.Position(); }
  void SetCursor(CursorShape shape) override;
  FontMetrics MeasureFont(const FontSpec& font) override;

  std::unique_ptr<Surface> CreateSurface(SurfaceEvents& events, const Rect& screenRect, bool taskbarEntry,
                                         WindowId) override;
  Shell& GetShell() override { return m_shell; }
  std::u16string OriginOf(const std::u16string& url) override;

  // For the surfaces: they come and go, and take the program's cursor.
  void Attach(GtkSurface* surface) { m_surfaces.insert(surface); }
  void Detach(GtkSurface* surface);
  void ApplyCursor(GtkSurface& surface) const;
  // Windows hidden with no notification area to bring them back.
  StrandedWindows& Stranded() { return m_stranded; }
  GtkWebEngine& WebEngine() { return m_webEngine; }
  GtkPointer& Pointer() { return m_pointer; }
  // Wayland: the size the compositor gives a maximized window is the work
  // area, in that window's own coordinates.
  void SetWorkArea(const Rect& rect) { m_workArea = rect; }

 private:
  GdkMonitor* Monitor() const;
  void EndSession();
  static gboolean OnTrayChanged(gpointer self);

  GtkWebEngine m_webEngine;
  GtkPointer m_pointer;  // before the tray, which tells it of its presses
  GtkSessionBus m_bus;  // before the tray and the activation, which use it
  GtkTray m_tray{m_bus};
  GtkShell m_shell{m_tray, m_webEngine};
  std::set<GtkSurface*> m_surfaces;
  GtkActivation m_activation{m_bus, [this](const std::string& startupId) { m_stranded.BringBack(startupId); }};
  StrandedWindows m_stranded;
  GtkSessionEnd m_sessionEnd{[this] { EndSession(); }};
  guint m_trayChangedSource = 0;
  std::map<CursorShape, GdkCursor*> m_cursors;
  GdkCursor* m_cursor = nullptr;
  Rect m_workArea{};  // as a compositor gave it; empty while unknown
};

}  // namespace zhost
