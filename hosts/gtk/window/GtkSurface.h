// One top-level surface of the layer: an undecorated GtkWindow whose drawing
// area shows what the layer paints, with the web views laid over it.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "GtkFullscreen.h"
#include "host/Host.h"

#include <gtk/gtk.h>

namespace zhost {

class GtkHost;
class GtkPageKeys;

class GtkSurface final : public Surface {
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

  // Hidden by the layer where no notification area shows the program's icon:
  // nothing of the program's own can bring the window back.
  bool Stranded() const;
  // The notification area came or went: a hidden window is shown minimized
  // where there is none, and withdrawn again where there is one.
  void FollowTray();
  // A second start asks for the window: back as the layer knows it.
  void BringBack(const std::string& startupId);

 private:
  void MoveTo(const Rect& screenRect);
  // Ends a page's fullscreen for the program (boss key, another tab...).
  void EndFullscreen(bool tellPage);
  void Wire();
  bool Key(GdkEventKey* event, bool down);
  struct Child;
  const Child* FocusedChild() const;
  void ShowOnWayland(SurfaceState before);
  void MinimizeAnew();
  // A request of the layer's own is on its way to the window.
  void Expect();
  bool Maximized() const;
  void Report(SurfaceChange change);
  bool ButtonHeld() const;
  // A pointer event for the layer, at GDK's root position (logical pixels).
  void Mouse(MouseKind kind, double xRoot, double yRoot);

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

  // Placement. The layer's own requests are not reported back to it: a
  // request is "in flight" until the window shows it or a short time passes.
  SurfaceState m_state = SurfaceState::Hidden;
  // What the layer asked for is hidden; m_state is Minimized where the
  // desktop shows the window minimized instead (see Show).
  bool m_hidden = true;
  bool m_shownOnce = false;
  bool m_taskbarEntry;
  Rect m_actual{};     // what the window manager last reported
  Rect m_requested{};  // what the layer last asked for or was told
  bool m_inFlight = false;
  guint m_settleSource = 0;
  unsigned long m_frame = 0;  // the X window that holds this one on the root, as last seen
  bool m_wayland = false;     // placement is mapped onto xdg_toplevel (see GtkSurface.cpp)
  // Minimized by the layer and not yet seen losing the keyboard focus.
  bool m_focusedSinceMinimized = false;
  bool m_remapped = false;  // Wayland: mapped anew, not yet configured
  gulong m_afterPaint = 0;  // Wayland: mapped to be minimized after its first frame

  // The last button press, for interactive moves and resizes.
  guint m_pressButton = 0;
  double m_pressX = 0, m_pressY = 0;
  guint32 m_pressTime = 0;

  // Keys held down (for auto-repeat), and the key events handled lately:
  // WebKit hands keys its page did not take back to the window a second
  // time, when the page has answered, perhaps after later events.
  std::set<unsigned> m_keysDown;
  struct KeyStamp {
    GdkEventType type;
    guint32 time;
    guint16 keycode;
    guint state;
    bool operator==(const KeyStamp&) const = default;
  };
  std::deque<KeyStamp> m_recentKeys;
  // Expires with the surface: the program may destroy it while it takes a key.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zhost
