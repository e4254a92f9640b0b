/*
 * Carries one undecorated GTK window between the layer and the desktop: a drawing area the layer
 * paints, with web views laid over it in an overlay. Pointer input goes to the surface's events
 * and keys to the focused page's first; size, iconify and focus signals go to the placement
 * object, which works through the small window methods here. m_children ties each view's widget to
 * its rectangle, events and keys, and painting, layout, key routing and fullscreen all look views
 * up there. Signal handlers hold a bare pointer to the surface, so the destructor disconnects them
 * before the window goes.
 */
#include "GtkSurface.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CairoPainter.h"
#include "GtkConvert.h"
#include "GtkHost.h"
#include "GtkKeys.h"
#include "GtkPageKeys.h"
#include "GtkStacking.h"

#include <gdk/gdkwayland.h>
#include <webkit2/webkit2.h>

namespace zhost {

namespace {

// Floor rather than a plain cast, which rounds towards zero: -0.5 becomes -1 here, where a cast
// would give 0 and fold two pixels into one.
Point RootPoint(double x, double y) {
  return Point{static_cast<std::int32_t>(std::floor(x)), static_cast<std::int32_t>(std::floor(y))};
}

GdkWindowEdge EdgeOf(ResizeEdge edge) {
  switch (edge) {
    case ResizeEdge::Left: return GDK_WINDOW_EDGE_WEST;
    case ResizeEdge::Right: return GDK_WINDOW_EDGE_EAST;
    case ResizeEdge::Top: return GDK_WINDOW_EDGE_NORTH;
    case ResizeEdge::TopLeft: return GDK_WINDOW_EDGE_NORTH_WEST;
    case ResizeEdge::TopRight: return GDK_WINDOW_EDGE_NORTH_EAST;
    case ResizeEdge::Bottom: return GDK_WINDOW_EDGE_SOUTH;
    case ResizeEdge::BottomLeft: return GDK_WINDOW_EDGE_SOUTH_WEST;
    case ResizeEdge::BottomRight: break;
  }
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

}  // namespace

// Builds the widgets, then the helpers that work on them, then connects the signals, and registers
// with the host last. The placement has to exist before Wire, because the configure, state and
// focus handlers call it without a check.
GtkSurface::GtkSurface(GtkHost& host, SurfaceEvents& events, const Rect& screenRect, bool taskbarEntry)
    : m_host(host), m_events(events) {
  m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GdkDisplay* display = gtk_widget_get_display(m_window);
  // Chosen once: everything that differs between the two is the placement's.
  bool wayland = display != nullptr && GDK_IS_WAYLAND_DISPLAY(display);
  WindowSystem system = wayland ? WindowSystem::Wayland : WindowSystem::X11;
  g_object_ref_sink(m_window);  // ours until the destructor, whatever GTK does
  gtk_window_set_decorated(GTK_WINDOW(m_window), FALSE);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(m_window), taskbarEntry ? FALSE : TRUE);
  // The layer's drawing area fills the whole window: the window's own
  // background would only be painted over, on every frame of a page too.
  gtk_widget_set_app_paintable(m_window, TRUE);
  m_overlay = gtk_overlay_new();
  m_area = gtk_drawing_area_new();
  // A drawing area does not take the focus by default, and TakeFocus gives it to this one.
  gtk_widget_set_can_focus(m_area, TRUE);
  // A drawing area gets no button or motion events unless they are asked for.
  gtk_widget_add_events(m_area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                    GDK_LEAVE_NOTIFY_MASK);
  gtk_container_add(GTK_CONTAINER(m_overlay), m_area);
  gtk_container_add(GTK_CONTAINER(m_window), m_overlay);
  // Shows the contents only; the window itself waits for Map.
  gtk_widget_show_all(m_overlay);
  m_fullscreen = std::make_unique<GtkFullscreen>(GTK_WINDOW(m_window), GTK_OVERLAY(m_overlay));
  m_placement = Placement::Make(system, *this, m_host.Stranded(), screenRect, taskbarEntry);
  Wire();
  gtk_window_set_default_size(GTK_WINDOW(m_window), WidthOf(screenRect), HeightOf(screenRect));
  gtk_window_move(GTK_WINDOW(m_window), screenRect.left, screenRect.top);
  m_host.Attach(this);
}

// Leaves the host first, while everything here still works, and frees the window last. Whatever is
// added with a source or a handler that holds this pointer has to be undone here.
GtkSurface::~GtkSurface() {
  m_host.Detach(this);
  // The placement goes before the timer is stopped, so it cannot start another one afterwards.
  m_placement.reset();
  StopSettle();
  // The frame clock is not one of the three widgets below, so its handler has to be dropped by its
  // own id.
  if (m_afterPaint != 0)
    g_signal_handler_disconnect(gdk_window_get_frame_clock(gtk_widget_get_window(m_window)), m_afterPaint);
  g_signal_handlers_disconnect_by_data(m_window, this);
  g_signal_handlers_disconnect_by_data(m_overlay, this);
  g_signal_handlers_disconnect_by_data(m_area, this);
  // Destroying takes the window off the screen and breaks up its contents; the memory stays until
  // the reference taken in the constructor is dropped.
  gtk_widget_destroy(m_window);
  g_object_unref(m_window);
}

// Connects the three widgets, each with this as data, which is what the destructor's disconnecting
// goes by. A handler that returns TRUE ends the signal there; one that returns FALSE lets GTK go
// on with its own handling.
void GtkSurface::Wire() {
  g_signal_connect(m_area, "draw", G_CALLBACK(OnDraw), this);
  g_signal_connect(m_area, "button-press-event", G_CALLBACK(OnButtonPressEvent), this);
  g_signal_connect(m_area, "button-release-event", G_CALLBACK(OnButtonReleaseEvent), this);
  g_signal_connect(m_area, "motion-notify-event", G_CALLBACK(OnMotionNotifyEvent), this);
  g_signal_connect(m_area, "leave-notify-event", G_CALLBACK(OnLeaveNotifyEvent), this);
  g_signal_connect(m_overlay, "get-child-position", G_CALLBACK(OnGetChildPosition), this);
  // Keys reach the window's handlers before the focused widget (a page) sees them.
  g_signal_connect(m_window, "key-press-event", G_CALLBACK(OnKeyPressEvent), this);
  g_signal_connect(m_window, "key-release-event", G_CALLBACK(OnKeyReleaseEvent), this);
  g_signal_connect(m_window, "focus-in-event", G_CALLBACK(OnFocusInEvent), this);
  g_signal_connect(m_window, "focus-out-event", G_CALLBACK(OnFocusOutEvent), this);
  g_signal_connect(m_window, "configure-event", G_CALLBACK(OnConfigureEvent), this);
  g_signal_connect(m_window, "window-state-event", G_CALLBACK(OnWindowStateEvent), this);
  g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDeleteEvent), this);
}

// ---- Placement and state: the placement object's, carried out here ----

void GtkSurface::Place(const Rect& screenRect) { m_placement->Place(screenRect); }

void GtkSurface::Show(SurfaceState state) { m_placement->Show(state); }

void GtkSurface::Move(Point screen) { gtk_window_move(GTK_WINDOW(m_window), screen.x, screen.y); }

void GtkSurface::Resize(int width, int height) { gtk_window_resize(GTK_WINDOW(m_window), width, height); }

// Speaks to the GDK window directly instead of leaving a request for GTK to carry out later, so
// the window must already be realized.
void GtkSurface::ResizeNow(int width, int height) {
  gdk_window_resize(gtk_widget_get_window(m_window), width, height);
}

void GtkSurface::Map() {
  gtk_widget_show(m_window);
  m_host.ApplyCursor(*this);  // its GDK window exists once shown
}

void GtkSurface::Unmap() { gtk_widget_hide(m_window); }

void GtkSurface::Present() { gtk_window_present(GTK_WINDOW(m_window)); }

void GtkSurface::Iconify() { gtk_window_iconify(GTK_WINDOW(m_window)); }

void GtkSurface::Deiconify() { gtk_window_deiconify(GTK_WINDOW(m_window)); }

void GtkSurface::Maximize() { gtk_window_maximize(GTK_WINDOW(m_window)); }

void GtkSurface::Unmaximize() { gtk_window_unmaximize(GTK_WINDOW(m_window)); }

// Calls FirstFrame on the placement after the next painted frame. Further calls before that frame
// add nothing, because m_afterPaint is already set. The window must have its GDK window by now.
void GtkSurface::AwaitFirstFrame() {
  GdkFrameClock* clock = gdk_window_get_frame_clock(gtk_widget_get_window(m_window));
  if (m_afterPaint == 0 && clock != nullptr)
    m_afterPaint = g_signal_connect(clock, "after-paint", G_CALLBACK(OnAfterPaint), this);
}

void GtkSurface::OnAfterPaint(GdkFrameClock* clock, gpointer self) {
  auto* s = static_cast<GtkSurface*>(self);
  // After GDK's own handler, which has committed the frame.
  g_signal_handler_disconnect(clock, std::exchange(s->m_afterPaint, 0));
  // The handler's id is already cleared, so the placement may wait for another frame from within
  // this call.
  s->m_placement->FirstFrame();
}

// Each call starts the wait anew: with 200 ms asked for at 0 and again at 150, Settled runs once,
// at about 350.
void GtkSurface::Settle(unsigned ms) {
  StopSettle();
  m_settleSource = g_timeout_add(ms, OnSettled, this);
}

void GtkSurface::StopSettle() {
  if (m_settleSource != 0) g_source_remove(std::exchange(m_settleSource, 0));
}

gboolean GtkSurface::OnSettled(gpointer self) {
  auto* s = static_cast<GtkSurface*>(self);
  // Cleared before the call, since GLib removes this source on return: Settled may start a new
  // wait, and StopSettle must not remove an id that is already spent.
  s->m_settleSource = 0;
  s->m_placement->Settled();
  return G_SOURCE_REMOVE;
}

void GtkSurface::SetStartupId(const std::string& id) { gtk_window_set_startup_id(GTK_WINDOW(m_window), id.c_str()); }

bool GtkSurface::Mapped() const { return gtk_widget_get_mapped(m_window); }

// Read from GDK's record of the window state rather than from what was last asked for; false while
// there is no GDK window.
bool GtkSurface::Maximized() const {
  GdkWindow* own = gtk_widget_get_window(m_window);
  return own != nullptr && (gdk_window_get_state(own) & GDK_WINDOW_STATE_MAXIMIZED) != 0;
}

void GtkSurface::SetWorkArea(const Rect& rect) { m_host.SetWorkArea(rect); }

gboolean GtkSurface::OnConfigureEvent(GtkWidget*, GdkEventConfigure* event, gpointer self) {
  static_cast<GtkSurface*>(self)->m_placement->Configured(RectOf(event->x, event->y, event->width, event->height));
  return FALSE;
}

gboolean GtkSurface::OnWindowStateEvent(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  // This signal comes for every kind of state change, such as maximizing or focus; the placement
  // hears only of iconifying and its end.
  if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) == 0) return FALSE;
  static_cast<GtkSurface*>(self)->m_placement->Iconified((event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0);
  return FALSE;
}

gboolean GtkSurface::OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  auto* s = static_cast<GtkSurface*>(self);
  s->m_events.OnCloseRequest();
  return TRUE;  // the program decides whether it closes
}

void GtkSurface::SetTitle(const std::u16string& title) {
  gtk_window_set_title(GTK_WINDOW(m_window), Utf8(title).c_str());
}

void GtkSurface::SetIcon(const PicturePtr& icon) {
  GdkPixbuf* pixbuf = icon ? PixbufOf(*icon) : nullptr;
  // The window takes its own reference, so ours is dropped below. Null clears the icon set
  // earlier.
  gtk_window_set_icon(GTK_WINDOW(m_window), pixbuf);
  if (pixbuf != nullptr) g_object_unref(pixbuf);
}

// ---- Painting ----

void GtkSurface::Invalidate(const Rect& clientRect) {
  if (IsEmpty(clientRect)) return;
  gtk_widget_queue_draw_area(m_area, clientRect.left, clientRect.top, clientRect.right - clientRect.left,
                             clientRect.bottom - clientRect.top);
}

gboolean GtkSurface::OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
  auto* s = static_cast<GtkSurface*>(self);
  GdkRectangle clip;
  if (!gdk_cairo_get_clip_rectangle(cr, &clip)) return FALSE;
  // Every frame of a page that animates reaches the window through here: the
  // layer paints only what no page covers, so a game's frames cost it nothing.
  cairo_region_t* bare = s->Uncovered(clip);
  // OnPaint gets the bounding box of what is left, while the cairo clip keeps the exact shape.
  // With an 800 by 600 clip and a page covering all below y = 80, the layer paints 800 by 80; with
  // the page in the middle it is told 800 by 600, but its drawing does not touch the page.
  if (!cairo_region_is_empty(bare)) {
    cairo_region_get_extents(bare, &clip);
    gdk_cairo_region(cr, bare);
    cairo_clip(cr);
    CairoPainter painter(cr);
    s->m_events.OnPaint(painter, RectOf(clip.x, clip.y, clip.width, clip.height));
  }
  cairo_region_destroy(bare);
  return TRUE;
}

// Gives the part of clip that no opaque page covers. The caller owns the region and must destroy
// it.
cairo_region_t* GtkSurface::Uncovered(const GdkRectangle& clip) const {
  cairo_region_t* bare = cairo_region_create_rectangle(&clip);
  for (const auto& [child, _] : m_children) {
    // A page paints each pixel of its view unless it asked for a see-through background.
    GdkRGBA background{};
    // A parked or unmapped view draws nothing, so the layer must still paint where it would be.
    if (!WEBKIT_IS_WEB_VIEW(child) || !gtk_widget_get_child_visible(child) || !gtk_widget_get_mapped(child)) continue;
    webkit_web_view_get_background_color(WEBKIT_WEB_VIEW(child), &background);
    GdkRectangle page{0, 0, gtk_widget_get_allocated_width(child), gtk_widget_get_allocated_height(child)};
    // A see-through page needs the layer's picture beneath it, so its area stays in. The page's
    // corner is moved into the drawing area's coordinates, which the clip uses.
    if (background.alpha < 1.0 || !gtk_widget_translate_coordinates(child, m_area, 0, 0, &page.x, &page.y)) continue;
    cairo_region_subtract_rectangle(bare, &page);
  }
  return bare;
}

// ---- Pointer ----

gboolean GtkSurface::OnButtonPressEvent(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* s = static_cast<GtkSurface*>(self);
  // GDK reports the second press of a double click twice, first as a plain press and then as a
  // double one, so the layer hears LeftDown, LeftUp, LeftDown, LeftDouble, LeftUp. Other buttons
  // and triple clicks are swallowed.
  MouseKind kind;
  if (event->button == 1 && event->type == GDK_BUTTON_PRESS) kind = MouseKind::LeftDown;
  else if (event->button == 1 && event->type == GDK_2BUTTON_PRESS) kind = MouseKind::LeftDouble;
  else if (event->button == 3 && event->type == GDK_BUTTON_PRESS) kind = MouseKind::RightDown;
  else return TRUE;
  // Noted before the layer hears of the press: BeginMove and BeginResize hand these to GTK, which
  // wants the button, place and time of the press that started the drag.
  s->m_pressButton = event->button;
  s->m_pressX = event->x_root;
  s->m_pressY = event->y_root;
  s->m_pressTime = event->time;
  s->m_events.OnMouse(kind, RootPoint(event->x_root, event->y_root));
  return TRUE;
}

gboolean GtkSurface::OnButtonReleaseEvent(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* s = static_cast<GtkSurface*>(self);
  if (event->button != 1 && event->button != 3) return TRUE;
  // Only the latest press counts: with left down and then right down, letting go of left keeps the
  // right button remembered.
  if (event->button == s->m_pressButton) s->m_pressButton = 0;
  MouseKind kind = event->button == 1 ? MouseKind::LeftUp : MouseKind::RightUp;
  s->m_events.OnMouse(kind, RootPoint(event->x_root, event->y_root));
  return TRUE;
}

gboolean GtkSurface::OnMotionNotifyEvent(GtkWidget*, GdkEventMotion* event, gpointer self) {
  auto* s = static_cast<GtkSurface*>(self);
  s->m_events.OnMouse(MouseKind::Move, RootPoint(event->x_root, event->y_root));
  return TRUE;
}

gboolean GtkSurface::OnLeaveNotifyEvent(GtkWidget*, GdkEventCrossing* event, gpointer self) {
  auto* s = static_cast<GtkSurface*>(self);
  s->m_events.OnMouse(MouseKind::Leave, RootPoint(event->x_root, event->y_root));
  return FALSE;
}

void GtkSurface::SetCursor(GdkCursor* cursor) {
  // Before the area is realized there is no window to carry a cursor, and the call does nothing;
  // Map has the host apply it again.
  if (GdkWindow* window = gtk_widget_get_window(m_area)) gdk_window_set_cursor(window, cursor);
}

bool GtkSurface::ButtonHeld() const {
  // The layer starts a move or resize a little after the press, from its
  // queue: only while that press's button is still down.
  GdkWindow* window = gtk_widget_get_window(m_window);
  // The state mask has bits for five buttons only.
  if (m_pressButton == 0 || m_pressButton > 5 || window == nullptr) return false;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer == nullptr) return false;
  GdkModifierType mask = static_cast<GdkModifierType>(0);
  // Asks the device for its present state, since a release may not have reached the handler above
  // yet.
  gdk_device_get_state(pointer, window, nullptr, &mask);
  // The button bits follow one another: for button 3, GDK_BUTTON1_MASK shifted by 2 is
  // GDK_BUTTON3_MASK.
  return (mask & (GDK_BUTTON1_MASK << (m_pressButton - 1))) != 0;
}

// The point passed in is not used: the drag starts from the recorded press, so the distance moved
// since then is not lost.
void GtkSurface::BeginMove(Point) {
  if (!ButtonHeld()) return;
  // The move is the window manager's (or GDK's) from now on.
  gtk_window_begin_move_drag(GTK_WINDOW(m_window), static_cast<gint>(m_pressButton), static_cast<gint>(m_pressX),
                             static_cast<gint>(m_pressY), m_pressTime);
}

void GtkSurface::BeginResize(ResizeEdge edge, Point) {
  if (!ButtonHeld()) return;
  gtk_window_begin_resize_drag(GTK_WINDOW(m_window), EdgeOf(edge), static_cast<gint>(m_pressButton),
                               static_cast<gint>(m_pressX), static_cast<gint>(m_pressY), m_pressTime);
}

// ---- Keyboard and focus ----

gboolean GtkSurface::OnKeyPressEvent(GtkWidget*, GdkEventKey* event, gpointer self) {
  // TRUE keeps the key from GTK and from the focused page; FALSE lets it go on to them.
  return static_cast<GtkSurface*>(self)->Key(event, true) ? TRUE : FALSE;
}

gboolean GtkSurface::OnKeyReleaseEvent(GtkWidget*, GdkEventKey* event, gpointer self) {
  return static_cast<GtkSurface*>(self)->Key(event, false) ? TRUE : FALSE;
}

// Offers a key to the focused page's events first, and then, for a key down they leave, to that
// page's own key handler. With no page focused, the surface's events get it. The result says
// whether the key was used up.
bool GtkSurface::Key(GdkEventKey* event, bool down) {
  // The copy WebKit sends back after its page ignored the key: already
  // delivered once. Passed on, so the view finishes its own handling.
  if (!m_keys.First(event)) return false;
  unsigned vk = VirtualKeyOf(event);
  // Must come after the check for copies: the copy of a key down would otherwise count as a
  // repeat, and one arriving after the key up would mark the key as held again.
  bool repeat = m_keys.Repeat(vk, down);
  const Child* page = FocusedChild();
  if (page == nullptr) return m_events.OnKey(vk, down, repeat);
  // The page's events may close this surface or remove the page. The flag tells of the first, and
  // for the second the focused child is looked up again below instead of using the old pointer.
  std::weak_ptr<bool> alive = m_alive;
  if (page->events->OnKey(vk, down, repeat)) return true;
  // The surface is gone: no member may be touched, and the key counts as used so that GTK carries
  // it no further.
  if (alive.expired()) return true;
  // Left to the tab: its own keys act before its page sees them. Only here,
  // at the first delivery: the copy a page hands back returned above.
  page = down ? FocusedChild() : nullptr;
  return page != nullptr && page->keys != nullptr && page->keys->Key(event, vk);
}

gboolean GtkSurface::OnFocusOutEvent(GtkWidget*, GdkEventFocus*, gpointer self) {
  auto* s = static_cast<GtkSurface*>(self);
  s->m_keys.FocusLost();
  s->m_placement->FocusOut();
  return FALSE;
}

gboolean GtkSurface::OnFocusInEvent(GtkWidget*, GdkEventFocus*, gpointer self) {
  static_cast<GtkSurface*>(self)->m_placement->FocusIn();
  return FALSE;
}

// Climbs from the focused widget to the view that holds it, as the focus may lie deeper inside;
// null when the drawing area has it. The result points into m_children and is good only until that
// entry is removed.
const GtkSurface::Child* GtkSurface::FocusedChild() const {
  for (GtkWidget* w = gtk_window_get_focus(GTK_WINDOW(m_window)); w != nullptr; w = gtk_widget_get_parent(w)) {
    auto it = m_children.find(w);
    if (it != m_children.end()) return &it->second;
  }
  return nullptr;
}

void GtkSurface::TakeFocus() { gtk_widget_grab_focus(m_area); }

// Tells whether this window is the one seen at the point, and not another covering it. Under X11
// the topmost child of the root there is compared with this window's own frame.
bool GtkSurface::ShowsAt(Point screen) {
  GdkWindow* own = gtk_widget_get_window(m_window);
  if (own == nullptr) return false;
  std::optional<unsigned long> topmost = TopmostOnRootAt(gdk_window_get_display(own), screen);
  if (!topmost) {
    // Wayland: only the pointer's own position can be told, by whether the
    // compositor has the pointer on this surface.
    GtkPointer& pointer = m_host.Pointer();
    Point at = pointer.Position();
    // Nothing can be learned about any other point, so the window is taken to show there.
    if (at.x != screen.x || at.y != screen.y) return true;
    GdkWindow* under = pointer.Surface();
    return under != nullptr && gdk_window_get_toplevel(under) == own;
  }
  // The remembered frame is tried first, which saves the climb through the window tree. Zero is
  // left out because it means no window on one side and an unknown frame on the other, and the two
  // must not match.
  if (*topmost != 0 && *topmost == m_frame) return true;
  m_frame = FrameOnRoot(own);  // the window manager may have framed the window anew
  return *topmost != 0 && *topmost == m_frame;
}

// ---- Web views over the drawing area ----

std::unique_ptr<WebView> GtkSurface::CreateWebView(WebViewEvents& events, WindowId) {
  return m_host.WebEngine().Create(*this, events);
}

void GtkSurface::AddChild(GtkWidget* child, WebViewEvents& events, GtkPageKeys* keys) {
  // Entered before the widget joins the overlay, so that OnGetChildPosition finds it from the
  // first layout on. The events and keys are only pointed to and must outlive the entry.
  m_children[child] = Child{&events, keys, GdkRectangle{0, 0, 0, 0}};
  gtk_overlay_add_overlay(GTK_OVERLAY(m_overlay), child);
  gtk_widget_set_child_visible(child, FALSE);  // shown once the layer places it
  gtk_widget_show(child);
  // A later overlay child stacks above earlier ones, so the fullscreen helper gets its turn after
  // each new view.
  m_fullscreen->Raise();
}

void GtkSurface::PlaceChild(GtkWidget* child, const Rect& rc, bool visible) {
  auto it = m_children.find(child);
  if (it == m_children.end()) return;
  // Only stored here; the resize queued below makes the overlay ask OnGetChildPosition, which
  // reads it.
  it->second.rect = GdkRectOf(rc);
  // A parked view keeps its page alive, only out of sight.
  bool shown = visible && !IsEmpty(rc);
  // A page going out of sight cannot keep the screen. It did not ask to leave, so it is told.
  if (!shown && child == m_fullscreen->Page()) EndFullscreen(true);
  gtk_widget_set_child_visible(child, shown ? TRUE : FALSE);
  gtk_widget_queue_resize(m_overlay);
}

void GtkSurface::RemoveChild(GtkWidget* child) {
  if (child == m_fullscreen->Page()) EndFullscreen(false);  // the page goes with its view
  // Does nothing for a widget that is not registered, so a second removal is harmless.
  if (m_children.erase(child) > 0) gtk_container_remove(GTK_CONTAINER(m_overlay), child);
}

// The overlay asks this for each child it lays out. The fullscreen helper may replace the
// rectangle kept by PlaceChild; FALSE leaves a widget that is not one of the views to the
// overlay's own layout.
gboolean GtkSurface::OnGetChildPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation, gpointer self) {
  auto* s = static_cast<GtkSurface*>(self);
  auto it = s->m_children.find(child);
  if (it == s->m_children.end()) return FALSE;
  *allocation = s->m_fullscreen->Allocation(child, it->second.rect);
  // The overlay keeps a hidden child's input window up: shrunk to a pixel, it
  // takes no clicks meant for the view below.
  bool shown = gtk_widget_get_child_visible(child);
  // At least one pixel even when shown: a stored rectangle of 0 by 0 becomes 1 by 1.
  allocation->width = shown ? std::max(1, allocation->width) : 1;
  allocation->height = shown ? std::max(1, allocation->height) : 1;
  return TRUE;
}

// ---- A page over the whole screen ----

bool GtkSurface::EnterFullscreen(GtkWidget* child) {
  // Only the page in sight, on a window the user sees, and one page at a time.
  SurfaceState state = m_placement->State();
  bool shown = state == SurfaceState::Normal || state == SurfaceState::Maximized;
  bool inSight = m_children.count(child) > 0 && gtk_widget_get_child_visible(child);
  GtkWidget* page = m_fullscreen->Page();
  // The page that already has the screen may ask again; another one is refused until it leaves.
  if (!shown || !inSight || (page != nullptr && page != child)) return false;
  m_fullscreen->Enter(child);
  return true;
}

void GtkSurface::LeaveFullscreen(GtkWidget* child) {
  // A view that does not have the screen cannot end the fullscreen of one that does.
  if (child == m_fullscreen->Page()) EndFullscreen(false);
}

// The one way out of fullscreen, whoever asks; without a page there it does nothing. The placement
// hears of it after the page has left.
void GtkSurface::EndFullscreen(bool tellPage) {
  if (m_fullscreen->Page() == nullptr) return;
  m_fullscreen->Leave(tellPage);
  m_placement->PageLeft();
}

}  // namespace zhost
