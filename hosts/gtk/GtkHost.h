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
#include "GtkWebViews.h"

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
  int FullScreenWidth() override;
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
  // Whether a notification area shows the program's icon, the way back to a
  // window hidden by the program; and whether the desktop brings back a
  // minimized window, the way back where there is none.
  bool TrayShown() const { return m_tray.Shown(); }
  bool DesktopMinimizes() const;
  // A surface became, or stopped being, hidden with no way back but a second start.
  void StrandedChanged();
  GtkWebViews& WebViews() { return m_webViews; }
  GtkPointer& Pointer() { return m_pointer; }
  // Wayland: the size the compositor gives a maximized window is the work
  // area, in that window's own coordinates.
  void SetWorkArea(const Rect& rect) { m_workArea = rect; }

 private:
  GdkMonitor* Monitor() const;
  void Activate(const std::string& startupId);
  void EndSession();
  static gboolean OnTrayChanged(gpointer self);

  GtkWebViews m_webViews;
  GtkPointer m_pointer;  // before the tray, which tells it of its presses
  GtkTray m_tray;
  GtkShell m_shell{m_tray, m_webViews};
  std::set<GtkSurface*> m_surfaces;
  GtkActivation m_activation{[this](const std::string& startupId) { Activate(startupId); }};
  GtkSessionEnd m_sessionEnd{[this] { EndSession(); }};
  guint m_trayChangedSource = 0;
  std::map<CursorShape, GdkCursor*> m_cursors;
  GdkCursor* m_cursor = nullptr;
  Rect m_workArea{};  // as a compositor gave it; empty while unknown
};

}  // namespace zhost
