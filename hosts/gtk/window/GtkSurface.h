// One top-level surface of the layer: an undecorated GtkWindow whose drawing
// area shows what the layer paints, with the web views laid over it.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "GtkFullscreen.h"
#include "GtkKeyCopies.h"
#include "Placement.h"
#include "host/Host.h"

#include <gtk/gtk.h>

namespace zhost {

class GtkHost;
class GtkPageKeys;

// Placement and state are the placement object's (Placement.h); the surface
// wires it to GTK and carries out what it asks.
class GtkSurface final : public Surface, private PlacementActions {
 public:
  GtkSurface(GtkHost& host, SurfaceEvents& events, const Rect& screenRect, bool taskbarEntry);
  ~GtkSurface() override;
  GtkSurface(const GtkSurface&) = delete;
  GtkSurface& operator=(const GtkSurface&) = delete;

  GtkWindow* Window() const { return GTK_WINDOW(m_window); }
  void SetCursor(GdkCursor* cursor);

  // Surface.
  void Place(const Rect& screenRect) override;
  void Show(SurfaceState state) override;
  void SetTitle(const std::u16string& title) override;
  void SetIcon(const PicturePtr& icon) override;
  void Invalidate(const Rect& clientRect) override;
  // The press that started them is the surface's own, with its real time.
  void BeginMove(Point) override;
  void BeginResize(ResizeEdge edge, Point) override;
  void TakeFocus() override;
  // On X11 by the server's topmost window at the point; on Wayland, at the
  // pointer's position, by the surface the pointer is on; elsewhere true.
  bool ShowsAt(Point screen) override;
  std::unique_ptr<WebView> CreateWebView(WebViewEvents& events, WindowId) override;

  // Web views laid over the drawing area, at rectangles of the client area,
  // and widgets of their tabs (a find bar): keys in them go to the tab's
  // events first, then to its page keys.
  void AddChild(GtkWidget* child, WebViewEvents& events, GtkPageKeys* keys = nullptr);
  void PlaceChild(GtkWidget* child, const Rect& rc, bool visible);
  void RemoveChild(GtkWidget* child);
  // A page's own request to cover the screen: refused (false) unless its view
  // is in sight on a shown window. Leaving is the page's own doing.
  bool EnterFullscreen(GtkWidget* child);
  void LeaveFullscreen(GtkWidget* child);

 private:
  // Ends a page's fullscreen for the program (boss key, another tab...).
  void EndFullscreen(bool tellPage);
  void Wire();
  bool Key(GdkEventKey* event, bool down);
  struct Child;
  const Child* FocusedChild() const;
  bool ButtonHeld() const;

  // PlacementActions.
  void Move(Point screen) override;
  void Resize(int width, int height) override;
  void ResizeNow(int width, int height) override;
  void Map() override;
  void Unmap() override;
  void Present() override;
  void Iconify() override;
  void Deiconify() override;
  void Maximize() override;
  void Unmaximize() override;
  void AwaitFirstFrame() override;
  void Settle(unsigned ms) override;
  void StopSettle() override;
  void SetStartupId(const std::string& id) override;
  bool HeldByPage() const override { return m_fullscreen->Page() != nullptr; }
  void EndPageHold() override { EndFullscreen(true); }
  bool Mapped() const override;
  bool Maximized() const override;
  void Changed(const Rect& screenRect, SurfaceChange change) override { m_events.OnChanged(screenRect, change); }
  void SetWorkArea(const Rect& rect) override;

  // Signal handlers, named after their signals.
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
  // The part of `clip` (drawing-area coordinates) that no opaque page in sight covers.
  cairo_region_t* Uncovered(const GdkRectangle& clip) const;
  static gboolean OnButtonPressEvent(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean OnButtonReleaseEvent(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean OnMotionNotifyEvent(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean OnLeaveNotifyEvent(GtkWidget*, GdkEventCrossing* event, gpointer self);
  static gboolean OnKeyPressEvent(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean OnKeyReleaseEvent(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean OnFocusInEvent(GtkWidget*, GdkEventFocus*, gpointer self);
  static gboolean OnFocusOutEvent(GtkWidget*, GdkEventFocus*, gpointer self);
  static gboolean OnConfigureEvent(GtkWidget*, GdkEventConfigure* event, gpointer self);
  static gboolean OnWindowStateEvent(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnGetChildPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation, gpointer self);
  static gboolean OnSettled(gpointer self);
  static void OnAfterPaint(GdkFrameClock* clock, gpointer self);

  GtkHost& m_host;
  SurfaceEvents& m_events;
  GtkWidget* m_window;
  GtkWidget* m_overlay;
  GtkWidget* m_area;

  struct Child {
    WebViewEvents* events;
    GtkPageKeys* keys;
    GdkRectangle rect;
  };
  std::map<GtkWidget*, Child> m_children;
  std::unique_ptr<GtkFullscreen> m_fullscreen;

  std::unique_ptr<Placement> m_placement;
  guint m_settleSource = 0;
  gulong m_afterPaint = 0;  // waiting for the first frame
  unsigned long m_frame = 0;  // the X window that holds this one on the root, as last seen

  // The last button press, for interactive moves and resizes.
  guint m_pressButton = 0;
  double m_pressX = 0, m_pressY = 0;
  guint32 m_pressTime = 0;

  GtkKeyCopies m_keys;
  // Expires with the surface: the program may destroy it while it takes a key.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zhost
