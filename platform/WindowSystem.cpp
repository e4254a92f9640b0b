/*
 * Keeps the window tree as records found by handle, and carries host events to the CWnd objects
 * behind them. Posted messages wait in a queue; PumpPending filters each through PreTranslate,
 * dispatches it, then runs deferred deletes and after-message tasks. Send calls the window
 * procedure at once, so a handler may destroy windows in the middle of a method; code that
 * continues must test its WindowRef or look the handle up again. Child rectangles are relative to
 * the parent and top-level ones to the screen, with OriginInTop converting for painting and web
 * views.
 */
#include "private/WindowSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "Com.h"
#include "ScriptHost.h"
#include "Shell.h"
#include "Wnd.h"
#include "host/Text.h"
#include "private/ClassProcs.h"
#include "private/HostPeers.h"

namespace zplat {

namespace {

// An empty overlap becomes the all-zero rectangle: spans 0 to 10 and 20 to 30 give left 20 and
// right 10, so zeros are returned.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) return RECT{0, 0, 0, 0};
  return r;
}
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
// The right and bottom edges are excluded, so two windows sharing an edge never both hold a point
// on it.
bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
RECT Offset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

}  // namespace

WindowRecord::WindowRecord() = default;
WindowRecord::~WindowRecord() = default;

// The last reference frees the record only once Forget has marked it destroyed. A record still in
// the table survives with no references.
WindowRef::~WindowRef() {
  if (m_rec != nullptr && --m_rec->refs == 0 && m_rec->destroyed) delete m_rec;
}

WindowRecord& WindowRef::operator*() const {
  if (!*this) {
    std::fputs("zimbrel: a window record was used after its window was destroyed\n", stderr);
    std::abort();
  }
  return *m_rec;
}

WindowSystem& WindowSystem::Get() {
  static WindowSystem instance;
  return instance;
}


void WindowSystem::Reset() {
  std::vector<HWND> tops;
  // Handles are collected first because Destroy removes entries from m_windows while it runs.
  for (auto& [key, rec] : m_windows)
    if (rec->parent == nullptr) tops.push_back(rec->hwnd);
  for (HWND top : tops) Destroy(top);
  // FlushDeletes does nothing while a message is current, so the stack is emptied before it is
  // called.
  m_current.clear();
  FlushDeletes();
  while (!m_windows.empty()) Forget(m_windows.begin()->second->hwnd);
  m_queue.clear();
  m_timers.clear();
  m_paintStack.clear();
  m_focus = m_capture = nullptr;
}

WindowRef WindowSystem::Find(HWND hwnd) {
  auto it = m_windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  return WindowRef(it == m_windows.end() ? nullptr : it->second);
}

// The record leaves the table before its host objects are torn down, so Find no longer returns it
// if that work calls back here. The web view goes before the surface, since views are created on
// surfaces.
void WindowSystem::Forget(HWND hwnd) {
  auto it = m_windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  if (it == m_windows.end()) return;
  WindowRecord* rec = it->second;
  m_windows.erase(it);
  // The host's objects go with the window; the record itself with its last reference.
  rec->webView.reset();
  rec->surface.reset();
  rec->destroyed = true;
  if (rec->refs == 0) delete rec;
}

zhost::Surface* WindowSystem::SurfaceOf(HWND hwnd) {
  WindowRef top = Find(TopLevelOf(hwnd));
  return top ? top->surface.get() : nullptr;
}

zhost::WebView* WindowSystem::WebViewOf(HWND hwnd) {
  WindowRef rec = Find(hwnd);
  return rec ? rec->webView.get() : nullptr;
}

// Returns null when the parent does not exist or when the window is destroyed during WM_CREATE.
HWND WindowSystem::Create(CWnd* wnd, DWORD exStyle, const std::u16string& cls, const std::u16string& text,
                          DWORD style, const RECT& rc, HWND parent, UINT id) {
  if (parent != nullptr && Find(parent) == nullptr) return nullptr;
  auto* rec = new WindowRecord();
  HWND hwnd = reinterpret_cast<HWND>(m_nextHandle);
  // Handle values only grow, so a stale handle cannot come to mean a newer window.
  m_nextHandle += 4;
  rec->hwnd = hwnd;
  rec->cls = &FindWindowClass(cls);
  rec->exStyle = exStyle;
  rec->style = style & ~WS_VISIBLE;  // shown after creation, as the system does
  rec->parent = parent;
  rec->id = parent != nullptr ? id : 0;
  rec->rc = rc;
  rec->normalRect = rc;
  rec->text = text;
  rec->wnd = wnd;
  // The handle and the table entry are both set before PreSubclassWindow and WM_CREATE, because
  // code run there may already use the window.
  wnd->m_hWnd = hwnd;
  m_windows.emplace(reinterpret_cast<std::uintptr_t>(hwnd), rec);
  wnd->PreSubclassWindow();
  if (parent != nullptr) {
    Find(parent)->children.push_back(hwnd);  // new children go to the bottom of the z-order
  } else {
    // The peer is made first because the surface takes a reference to it.
    rec->surfacePeer = std::make_unique<SurfacePeer>(hwnd);
    rec->surface = Host().CreateSurface(*rec->surfacePeer, rc, (exStyle & WS_EX_APPWINDOW) != 0, hwnd);
    if (!text.empty()) rec->surface->SetTitle(text);
  }
  // A web view lives on the surface of its top-level window, so this must follow the creation of
  // that surface. A view added while the top-level is hidden and silenced starts muted.
  if (rec->cls->webView) {
    HWND top = TopLevelOf(hwnd);
    rec->webViewPeer = std::make_unique<WebViewPeer>(hwnd, top);
    rec->webView = Find(top)->surface->CreateWebView(*rec->webViewPeer, hwnd);
    if (Find(top)->silenced) rec->webView->SetMuted(true);
  }
  Send(hwnd, WM_CREATE, 0, 0);
  // The WM_CREATE handler may have destroyed the window.
  if (Find(hwnd) == nullptr) return nullptr;
  Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right - rc.left, rc.bottom - rc.top));
  if ((style & WS_VISIBLE) != 0) Show(hwnd, SW_SHOW);
  return hwnd;
}

bool WindowSystem::Destroy(HWND hwnd) {
  WindowRef rec = Find(hwnd);
  if (rec == nullptr) return false;
  // The uncovered area is reported while the record still exists, since visibility and position
  // are read from it.
  if (IsVisible(hwnd) && rec->parent != nullptr) Invalidate(rec->parent, &rec->rc);
  // WM_DESTROY goes to the parent before its children.
  DestroyTree(hwnd);
  FlushDeletes();
  return true;
}

// Tears down one window and its descendants. Each message sent here may itself destroy the window,
// so the reference is tested after every step that runs handlers. WM_DESTROY reaches a window
// before its children go, and WM_NCDESTROY after.
void WindowSystem::DestroyTree(HWND hwnd) {
  WindowRef rec = Find(hwnd);
  if (!rec) return;
  Send(hwnd, WM_DESTROY, 0, 0);
  if (!rec) return;
  // A copy, because each child erases itself from the parent's list as it goes.
  std::vector<HWND> children = rec->children;
  for (HWND child : children) DestroyTree(child);
  if (!rec) return;
  Send(hwnd, WM_NCDESTROY, 0, 0);
  if (!rec) return;
  if (m_focus == hwnd) m_focus = nullptr;
  if (m_capture == hwnd) m_capture = nullptr;
  // Pending timers and messages go with the window, so none is delivered to it later.
  std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd; });
  std::erase_if(m_queue, [&](const MSG& m) { return m.hwnd == hwnd; });
  if (rec->webView != nullptr) ForgetPageObjects(hwnd);
  // The field is cleared before Release, so code that runs during the release finds no control
  // here.
  if (rec->control != nullptr) std::exchange(rec->control, nullptr)->Release();
  if (WindowRef parent = Find(rec->parent)) std::erase(parent->children, hwnd);
  // The object is detached only if it still refers to this handle.
  if (rec->wnd != nullptr && rec->wnd->m_hWnd == hwnd) {
    CWnd* wnd = rec->wnd;
    wnd->m_hWnd = nullptr;
    // An object owned by the record is freed with it. Other objects get PostNcDestroy, and those
    // that ask for deletion wait in m_deleteLater, since one of their methods may still be
    // running.
    if (wnd != rec->ownedWnd.get()) {
      wnd->PostNcDestroy();
      if (wnd->m_bDeleteWhenDestroyed) m_deleteLater.push_back(wnd);
    }
  }
  Forget(hwnd);
}

// The task waits until PumpPending has handled a queued message and flushed deletes. A task added
// by another task waits for the next message.
void WindowSystem::AfterMessage(std::function<void()> task) { m_afterMessage.push_back(std::move(task)); }

void WindowSystem::FlushDeletes() {
  // Only between messages: a handler may still be running on a destroyed window's object.
  if (!m_current.empty()) return;
  std::vector<CWnd*> doomed;
  // Swapping first keeps the loop valid if a destructor queues more objects; those wait for the
  // next flush.
  doomed.swap(m_deleteLater);
  for (CWnd* wnd : doomed) delete wnd;
}

HWND WindowSystem::TopLevelOf(HWND hwnd) {
  WindowRef rec = Find(hwnd);
  while (rec && rec->parent != nullptr) rec = Find(rec->parent);
  return rec ? rec->hwnd : nullptr;
}

// Searches direct children, front of the z-order first, so with duplicate ids the frontmost one is
// found.
HWND WindowSystem::ChildById(HWND parent, UINT id) {
  WindowRef rec = Find(parent);
  if (rec == nullptr) return nullptr;
  for (HWND child : rec->children)
    if (Find(child)->id == id) return child;
  return nullptr;
}

// Adds up offsets below the top-level window, whose own position is left out. A child at (10, 20)
// inside a child at (5, 5) gives (15, 25), and a top-level window gives (0, 0).
POINT WindowSystem::OriginInTop(HWND hwnd) {
  POINT p{0, 0};
  for (WindowRef rec = Find(hwnd); rec && rec->parent != nullptr; rec = Find(rec->parent)) {
    p.x += rec->rc.left;
    p.y += rec->rc.top;
  }
  return p;
}

RECT WindowSystem::ScreenRect(HWND hwnd) {
  WindowRef rec = Find(hwnd);
  if (rec == nullptr) return RECT{};
  if (rec->parent == nullptr) return rec->rc;
  RECT top = Find(TopLevelOf(hwnd))->rc;
  POINT o = OriginInTop(hwnd);
  int w = rec->rc.right - rec->rc.left, h = rec->rc.bottom - rec->rc.top;
  return RECT{top.left + o.x, top.top + o.y, top.left + o.x + w, top.top + o.y + h};
}

// True when the window and all its ancestors carry WS_VISIBLE, so a child keeps its own flag while
// a hidden parent hides it.
bool WindowSystem::IsVisible(HWND hwnd) {
  for (WindowRef rec = Find(hwnd); rec; rec = Find(rec->parent)) {
    if ((rec->style & WS_VISIBLE) == 0) return false;
    if (rec->parent == nullptr) return true;
  }
  return false;
}

// Takes a rectangle in the window's own coordinates, or null for all of it. In a 100 by 50 child
// at (30, 40), {-5, 0, 20, 10} is cut to {0, 0, 20, 10} and reaches the surface as {30, 40, 50,
// 50}. Hidden windows are ignored.
void WindowSystem::Invalidate(HWND hwnd, const RECT* rc) {
  WindowRef rec = Find(hwnd);
  if (rec == nullptr || !IsVisible(hwnd)) return;
  RECT client{0, 0, rec->rc.right - rec->rc.left, rec->rc.bottom - rec->rc.top};
  RECT area = rc != nullptr ? Intersect(*rc, client) : client;
  if (IsEmpty(area)) return;
  POINT o = OriginInTop(hwnd);
  if (zhost::Surface* surface = SurfaceOf(hwnd)) surface->Invalidate(Offset(area, o.x, o.y));
}

// Host views do not follow the window tree by themselves, so this must run after a move, resize or
// visibility change. It covers the whole subtree, because a parent's change shifts or hides the
// views below it.
void WindowSystem::PlaceWebViews(HWND hwnd) {
  WindowRef rec = Find(hwnd);
  if (!rec) return;
  if (rec->webView != nullptr) {
    POINT o = OriginInTop(hwnd);
    RECT r{o.x, o.y, o.x + rec->rc.right - rec->rc.left, o.y + rec->rc.bottom - rec->rc.top};
    rec->webView->Place(r, IsVisible(hwnd));
  }
  for (HWND child : rec->children) PlaceWebViews(child);
}

void WindowSystem::MuteWebViews(HWND hwnd, bool muted) {
  WindowRef rec = Find(hwnd);
  if (!rec) return;
  if (rec->webView != nullptr) rec->webView->SetMuted(muted);
  for (HWND child : rec->children) MuteWebViews(child, muted);
}

// Updates the record and the host first and sends WM_MOVE and WM_SIZE last, so handlers already
// see the new rectangle.
void WindowSystem::SetPos(HWND hwnd, int x, int y, int cx, int cy, UINT flags) {
  WindowRef rec = Find(hwnd);
  if (rec == nullptr) return;
  RECT old = rec->rc;
  if ((flags & SWP_NOMOVE) != 0) {
    x = old.left;
    y = old.top;
  }
  if ((flags & SWP_NOSIZE) != 0) {
    cx = old.right - old.left;
    cy = old.bottom - old.top;
  }
  // Negative sizes become zero.
  cx = std::max(cx, 0);
  cy = std::max(cy, 0);
  RECT now{x, y, x + cx, y + cy};
  bool moved = now.left != old.left || now.top != old.top;
  bool sized = (now.right - now.left) != (old.right - old.left) || (now.bottom - now.top) != (old.bottom - old.top);
  if (moved || sized) {
    bool redraw = (flags & SWP_NOREDRAW) == 0;
    // The old area is invalidated here and the new one after the change, so the parent repaints
    // what the window uncovered.
    if (rec->parent != nullptr && redraw) Invalidate(rec->parent, &old);
    rec->rc = now;
    if (rec->parent == nullptr) {
      // The normal rectangle follows moves only in the normal state, so a maximized or minimized
      // window keeps the place it will be restored to.
      if (rec->placement == zhost::SurfaceState::Normal) rec->normalRect = now;
      rec->surface->Place(now);
      if (redraw) Invalidate(hwnd, nullptr);
    } else if (redraw) {
      Invalidate(rec->parent, &now);
    }
    PlaceWebViews(hwnd);
  }
  if ((flags & SWP_FRAMECHANGED) != 0) Invalidate(hwnd, nullptr);
  if (moved) Send(hwnd, WM_MOVE, 0, MAKELPARAM(now.left, now.top));
  // The WM_MOVE handler may have destroyed the window.
  if (sized && rec) {
    UINT kind = SIZE_RESTORED;
    if (rec->parent == nullptr && rec->placement == zhost::SurfaceState::Maximized) kind = SIZE_MAXIMIZED;
    Send(hwnd, WM_SIZE, kind, MAKELPARAM(cx, cy));
  }
}

// Returns whether the window's own visible flag was set before the call. Children are simply shown
// or hidden; top-level windows also change placement and rectangle, with the host told before the
// window's handlers.
bool WindowSystem::Show(HWND hwnd, int cmd) {
  WindowRef rec = Find(hwnd);
  if (rec == nullptr) return false;
  bool wasVisible = (rec->style & WS_VISIBLE) != 0;
  if (rec->parent != nullptr) {
    bool show = cmd != SW_HIDE;
    if (show == wasVisible) return wasVisible;
    if (!show) Invalidate(rec->parent, &rec->rc);
    rec->style = show ? (rec->style | WS_VISIBLE) : (rec->style & ~WS_VISIBLE);
    if (show) Invalidate(rec->parent, &rec->rc);
    PlaceWebViews(hwnd);
    return wasVisible;
  }
  using zhost::SurfaceState;
  SurfaceState before = rec->placement;
  RECT target = rec->rc;
  switch (cmd) {
    case SW_HIDE:
      rec->style &= ~WS_VISIBLE;
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      rec->style |= WS_VISIBLE;
      // Remembers whether to restore to maximized. A second minimize must not overwrite it, as the
      // state is then Minimized.
      if (before != SurfaceState::Minimized) rec->restoreMaximized = before == SurfaceState::Maximized;
      rec->placement = SurfaceState::Minimized;
      break;
    case SW_SHOWMAXIMIZED: {
      rec->style |= WS_VISIBLE;
      // Saved only from the normal state; maximizing twice would otherwise store the work area as
      // the restore rectangle.
      if (before == SurfaceState::Normal) rec->normalRect = rec->rc;
      rec->placement = SurfaceState::Maximized;
      target = Host().WorkArea();
      break;
    }
    case SW_RESTORE:
      rec->style |= WS_VISIBLE;
      if (before == SurfaceState::Minimized && rec->restoreMaximized) {
        // The target stays the current rectangle, because minimizing does not change it.
        rec->placement = SurfaceState::Maximized;  // back to where it was minimized from
        break;
      }
      rec->placement = SurfaceState::Normal;
      target = rec->normalRect;
      break;
    case SW_SHOWNORMAL:
      rec->style |= WS_VISIBLE;
      rec->placement = SurfaceState::Normal;
      target = rec->normalRect;
      break;
    default:  // SW_SHOW and the like: shown, placement kept
      rec->style |= WS_VISIBLE;
      break;
  }
  bool visible = (rec->style & WS_VISIBLE) != 0;
  if (!visible) {
    if (m_focus != nullptr && TopLevelOf(m_focus) == hwnd) m_focus = nullptr;
    // A window not shown yet has nothing to silence (and tells the host nothing).
    if (wasVisible) {
      rec->silenced = true;
      MuteWebViews(hwnd, true);
    }
    rec->surface->Show(SurfaceState::Hidden);
  } else {
    rec->surface->Show(rec->placement);
    // Undoes the mute applied when the window was hidden, and does nothing for one that was not
    // silenced.
    if (rec->silenced) {
      rec->silenced = false;
      MuteWebViews(hwnd, false);
    }
  }
  if (wasVisible != visible) Send(hwnd, WM_SHOWWINDOW, !wasVisible, 0);
  if (!rec) return wasVisible;
  PlaceWebViews(hwnd);
  bool sized = (target.right - target.left) != (rec->rc.right - rec->rc.left) ||
               (target.bottom - target.top) != (rec->rc.bottom - rec->rc.top);
  bool moved = target.left != rec->rc.left || target.top != rec->rc.top;
  if (moved || sized) {
    rec->rc = target;
    rec->surface->Place(target);
    Invalidate(hwnd, nullptr);
    PlaceWebViews(hwnd);
  }
  // A change of placement sends WM_SIZE even when the rectangle is unchanged, as when minimizing;
  // the kind then carries the news.
  if (before != rec->placement || sized) {
    UINT kind = rec->placement == SurfaceState::Minimized   ? SIZE_MINIMIZED
                : rec->placement == SurfaceState::Maximized ? SIZE_MAXIMIZED
                                                            : SIZE_RESTORED;
    Send(hwnd, WM_SIZE, kind, MAKELPARAM(rec->rc.right - rec->rc.left, rec->rc.bottom - rec->rc.top));
  }
  return wasVisible;
}

// The visible bit is not written directly. A change to it goes through Show, so the surface, the
// web views and the window's messages follow.
void WindowSystem::SetStyle(HWND hwnd, DWORD style) {
  WindowRef rec = Find(hwnd);
  if (rec == nullptr) return;
  DWORD visibleBit = rec->style & WS_VISIBLE;
  rec->style = (style & ~WS_VISIBLE) | visibleBit;
  if (((style & WS_VISIBLE) != 0) != (visibleBit != 0)) Show(hwnd, (style & WS_VISIBLE) != 0 ? SW_SHOW : SW_HIDE);
}

HWND WindowSystem::WindowAt(POINT screen, int* hit) {
  // Top-level windows: the visible one whose rectangle holds the point.
  HWND top = nullptr;
  // The last match in the table's order wins when several windows overlap.
  for (auto& [key, rec] : m_windows)
    if (rec->parent == nullptr && (rec->style & WS_VISIBLE) != 0 &&
        rec->placement != zhost::SurfaceState::Minimized && Contains(rec->rc, screen))
      top = rec->hwnd;
  if (top == nullptr) return nullptr;
  std::vector<HWND> skipped;
  const LPARAM lp = MAKELPARAM(screen.x, screen.y);
  for (;;) {
    // Deepest visible, enabled window under the point, skipping the transparent ones.
    HWND found = nullptr;
    // Children are tried front to back, and the first that holds the point is entered without
    // trying those behind it. Disabled children are passed over, so the point falls to a sibling
    // behind them or to the parent.
    std::function<void(HWND, POINT)> descend = [&](HWND h, POINT offset) {
      WindowRef rec = Find(h);
      for (HWND child : rec->children) {
        WindowRef c = Find(child);
        if ((c->style & WS_VISIBLE) == 0 || (c->style & WS_DISABLED) != 0) continue;
        if (std::find(skipped.begin(), skipped.end(), child) != skipped.end()) continue;
        RECT r = Offset(c->rc, offset.x, offset.y);
        if (!Contains(r, screen)) continue;
        found = child;
        descend(child, POINT{r.left, r.top});
        return;
      }
    };
    WindowRef topRec = Find(top);
    found = top;
    descend(top, POINT{topRec->rc.left, topRec->rc.top});
    int code = static_cast<int>(Send(found, WM_NCHITTEST, 0, lp));
    // A transparent window is added to the skipped list and the search starts again from the top.
    // Each round skips one more window and the top-level itself ends the search, so the loop
    // stops. If even the top-level answers transparent, the hit code becomes HTNOWHERE.
    if (code != HTTRANSPARENT || found == top) {
      if (hit != nullptr) *hit = code == HTTRANSPARENT ? HTNOWHERE : code;
      return found;
    }
    skipped.push_back(found);
  }
}

// Runs the handler before returning. A missing window, or one without an object, yields 0.
LRESULT WindowSystem::Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = nullptr;
  if (WindowRef rec = Find(hwnd)) wnd = rec->wnd;
  return wnd != nullptr ? wnd->WindowProc(msg, wParam, lParam) : 0;
}

// Fails for a handle that names no window, but accepts a null one; such a message passes through
// the queue without a target.
bool WindowSystem::Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd != nullptr && Find(hwnd) == nullptr) return false;
  // Like the system, a message carries where the pointer was at the last input.
  MSG m{hwnd, msg, wParam, lParam, static_cast<DWORD>(Host().NowMs()), m_lastInputPoint};
  m_queue.push_back(m);
  Host().Wake();
  return true;
}

const MSG& WindowSystem::CurrentMessage() const {
  static const MSG none{};
  return m_current.empty() ? none : m_current.back();
}

bool WindowSystem::PreTranslate(MSG& msg) {
  // Every window from the target up to its top-level may filter the message.
  for (HWND h = msg.hwnd; h != nullptr;) {
    WindowRef rec = Find(h);
    if (!rec) return false;
    // Read before the filter runs, since the filter may destroy the window.
    HWND parent = rec->parent;
    if (rec->wnd->PreTranslateMessage(&msg)) return true;
    h = parent;
  }
  return false;
}

void WindowSystem::Dispatch(const MSG& msg) {
  // A timer with a callback carries the function's address in lParam, put there by PumpPending.
  // The window procedure never sees such a message.
  if (msg.message == WM_TIMER && msg.lParam != 0) {
    auto cb = reinterpret_cast<void (*)(HWND, UINT, UINT_PTR, DWORD)>(msg.lParam);
    cb(msg.hwnd, WM_TIMER, msg.wParam, msg.time);
    return;
  }
  Send(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

// Returns the earliest due time, or -1 when there are no timers.
std::int64_t WindowSystem::NextTimerDue() const {
  std::int64_t due = -1;
  for (const Timer& t : m_timers)
    if (due < 0 || t.due < due) due = t.due;
  return due;
}

// Handles messages until the queue is empty and no timer is due, and reports whether it took any
// message.
bool WindowSystem::PumpPending() {
  bool any = false;
  for (;;) {
    if (!m_queue.empty()) {
      MSG msg = m_queue.front();
      m_queue.pop_front();
      any = true;
      if (msg.hwnd != nullptr && Find(msg.hwnd) == nullptr) continue;
      if (!PreTranslate(msg)) Dispatch(msg);
      FlushDeletes();
      // The list is taken out before it runs, so tasks may add new ones without disturbing the
      // loop.
      for (auto& task : std::exchange(m_afterMessage, {})) task();
      continue;
    }
    // Timer messages come when nothing else is queued, one per due timer.
    std::int64_t now = Host().NowMs();
    bool fired = false;
    for (Timer& t : m_timers) {
      if (t.due > now) continue;
      // Counted from now, not from the missed time, so a late timer does not catch up: with period
      // 100, due at 1000 and checked at 1350, it fires once and is next due at 1450.
      t.due = now + t.period;
      m_queue.push_back(MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.callback), static_cast<DWORD>(now),
                            m_lastInputPoint});
      fired = true;
    }
    if (!fired) return any;
  }
}

// Checks the condition after each pump and before waiting. False means the host ended the wait
// before the condition was met.
bool WindowSystem::RunLoop(const std::function<bool()>& done) {
  for (;;) {
    PumpPending();
    if (done()) return true;
    if (!Host().WaitForWork(NextTimerDue())) return false;
  }
}

void WindowSystem::RunUntil(const std::function<bool()>& done) { RunLoop(done); }

// Setting an existing id again replaces its period and callback in place and restarts the
// countdown.
UINT_PTR WindowSystem::SetTimer(HWND hwnd, UINT_PTR id, UINT period, void (*cb)(HWND, UINT, UINT_PTR, DWORD)) {
  if (Find(hwnd) == nullptr) return 0;
  std::int64_t due = Host().NowMs() + period;
  for (Timer& t : m_timers)
    if (t.hwnd == hwnd && t.id == id) {
      t = Timer{hwnd, id, period, due, cb};
      return id;
    }
  m_timers.push_back(Timer{hwnd, id, period, due, cb});
  Host().Wake();
  return id;
}

bool WindowSystem::KillTimer(HWND hwnd, UINT_PTR id) {
  return std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }) > 0;
}

HWND WindowSystem::SetFocus(HWND hwnd) {
  HWND old = m_focus;
  if (hwnd != nullptr && Find(hwnd) == nullptr) return nullptr;
  if (hwnd == old) return old;
  // Changed before WM_KILLFOCUS is sent, so that handler sees the new focus. If it moves the focus
  // elsewhere, the test below fails and this window gets no WM_SETFOCUS.
  m_focus = hwnd;
  if (old != nullptr) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd != nullptr && m_focus == hwnd) {
    WindowRef rec = Find(hwnd);
    if (rec->webView == nullptr) SurfaceOf(hwnd)->TakeFocus();
    Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  return old;
}

HWND WindowSystem::SetCapture(HWND hwnd) {
  HWND old = m_capture;
  m_capture = hwnd;
  return old;
}

void WindowSystem::ReleaseCapture() {
  HWND old = m_capture;
  // Cleared before the message is sent, so the handler sees no capture and may set a new one.
  m_capture = nullptr;
  if (old != nullptr) Send(old, WM_CAPTURECHANGED, 0, 0);
}

// Takes painter and clip from the innermost paint in progress, but works out the origin for the
// window asked about. Outside painting, the default target is returned.
PaintTarget WindowSystem::BeginPaintTarget(HWND hwnd) {
  if (!m_paintStack.empty()) {
    PaintTarget t = m_paintStack.back();
    POINT o = OriginInTop(hwnd);
    t.origin = o;
    return t;
  }
  return PaintTarget{};
}

void WindowSystem::OnPaint(HWND top, zhost::Painter& painter, const RECT& damage) {
  WindowRef rec = Find(top);
  if (rec == nullptr || (rec->style & WS_VISIBLE) == 0) return;
  RECT client{0, 0, rec->rc.right - rec->rc.left, rec->rc.bottom - rec->rc.top};
  PaintTree(top, painter, Intersect(client, damage));
}

void WindowSystem::PaintTree(HWND hwnd, zhost::Painter& painter, const RECT& clip) {
  if (IsEmpty(clip)) return;
  WindowRef rec = Find(hwnd);
  if (!rec) return;
  POINT o = OriginInTop(hwnd);
  // The clip is already limited by the ancestors, so a child extending past its parent is cut at
  // the parent's edge. A window with nothing left to paint is skipped along with its children.
  RECT own = Intersect(clip, RECT{o.x, o.y, o.x + rec->rc.right - rec->rc.left, o.y + rec->rc.bottom - rec->rc.top});
  if (IsEmpty(own)) return;
  painter.PushClip(own);
  // Pushed for the length of WM_PAINT, so that BeginPaintTarget finds this painter.
  m_paintStack.push_back(PaintTarget{&painter, o, own});
  Send(hwnd, WM_PAINT, 0, 0);
  m_paintStack.pop_back();
  painter.PopClip();
  // Children paint over their parent, from the bottom of the z-order up.
  if (!rec) return;
  // A copy, since paint handlers may create or destroy children.
  std::vector<HWND> children = rec->children;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    WindowRef c = Find(*it);
    if (c != nullptr && (c->style & WS_VISIBLE) != 0) PaintTree(*it, painter, own);
  }
}

// Whichever surface reported it: the pointer goes to the window at the point,
// or to the one that holds the capture.
void WindowSystem::OnMouse(zhost::MouseKind kind, POINT screen) {
  using zhost::MouseKind;
  // Recorded for every kind of event, even Leave, because posted messages carry this point.
  m_lastInputPoint = screen;
  if (kind == MouseKind::Leave) return;
  int hit = HTCLIENT;
  HWND target = m_capture;
  if (target == nullptr) target = WindowAt(screen, &hit);
  if (target == nullptr) return;
  UINT clientMsg = 0, ncMsg = 0;
  WPARAM keys = 0;
  switch (kind) {
    case MouseKind::Move: clientMsg = WM_MOUSEMOVE; ncMsg = WM_NCMOUSEMOVE; break;
    case MouseKind::LeftDown: clientMsg = WM_LBUTTONDOWN; ncMsg = WM_NCLBUTTONDOWN; keys = MK_LBUTTON; break;
    case MouseKind::LeftDouble: clientMsg = WM_LBUTTONDBLCLK; ncMsg = WM_NCLBUTTONDBLCLK; keys = MK_LBUTTON; break;
    case MouseKind::LeftUp: clientMsg = WM_LBUTTONUP; ncMsg = WM_NCLBUTTONUP; break;
    case MouseKind::RightDown: clientMsg = WM_RBUTTONDOWN; ncMsg = 0; keys = MK_RBUTTON; break;
    case MouseKind::RightUp: clientMsg = WM_RBUTTONUP; ncMsg = 0; break;
    default: return;
  }
  // Sent rather than posted, so the cursor is settled before the mouse message is queued. The
  // handler may destroy the target, hence the lookup that follows.
  if (m_capture == nullptr) Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, clientMsg));
  if (Find(target) == nullptr) return;
  if (hit == HTCLIENT || m_capture != nullptr) {
    // Client messages use window coordinates: a press at screen (210, 120) in a window at (200,
    // 100) is posted as (10, 20). Non-client messages keep screen coordinates. Under capture,
    // points outside the window can be negative.
    RECT r = ScreenRect(target);
    Post(target, clientMsg, keys, MAKELPARAM(screen.x - r.left, screen.y - r.top));
  } else if (ncMsg != 0) {
    Post(target, ncMsg, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
  }
}

// Handles the key at once instead of queueing it, because the caller needs to know whether it was
// taken. True means taken.
bool WindowSystem::OnKey(HWND top, HWND focusedBrowser, unsigned vk, bool down, bool repeat) {
  PumpPending();  // keep the order of what came before
  HWND target = focusedBrowser != nullptr ? focusedBrowser : m_focus;
  if (target == nullptr || Find(target) == nullptr) target = top;
  WindowRef rec = Find(target);
  if (!rec) return false;
  // The low bits hold a repeat count of 1, bit 30 says the key was already down and bit 31 marks a
  // release. A held key gives 0x40000001 and a release 0xC0000001.
  LPARAM lp = 1 | (repeat ? (1 << 30) : 0) | (down ? 0 : (3u << 30));
  MSG msg{target, down ? WM_KEYDOWN : WM_KEYUP, vk, lp, static_cast<DWORD>(Host().NowMs()), m_lastInputPoint};
  // A filter that destroyed the target also counts as having taken the key.
  if (PreTranslate(msg) || !rec) return true;
  if (rec->webView != nullptr) return false;  // the page takes it
  Dispatch(msg);
  return true;
}

void WindowSystem::OnSurfaceChanged(HWND top, const RECT& screenRect, zhost::SurfaceChange change) {
  WindowRef rec = Find(top);
  if (!rec) return;
  using zhost::SurfaceChange, zhost::SurfaceState;
  bool visible = (rec->style & WS_VISIBLE) != 0;
  // A hidden window stays hidden when the host reports it minimized: a host
  // whose desktop has no notification area shows a hidden window minimized,
  // so that it is not lost. Brought back from there, it is shown again.
  if (change == SurfaceChange::Minimized && visible && rec->placement != SurfaceState::Minimized)
    Show(top, SW_SHOWMINIMIZED);
  if (change == SurfaceChange::Restored && rec->placement == SurfaceState::Minimized) Show(top, SW_RESTORE);
  else if (change == SurfaceChange::Restored && !visible) Show(top, SW_SHOW);
  if (!rec) return;
  // A report matching the record is ignored, so a rectangle set from this side and echoed by the
  // host sends no second round of messages.
  if (!(screenRect == rec->rc))
    SetPos(top, screenRect.left, screenRect.top, screenRect.right - screenRect.left,
           screenRect.bottom - screenRect.top, SWP_NOZORDER);
}

// Posted, so the close runs from the message loop and not inside the host's call.
void WindowSystem::OnCloseRequest(HWND top) {
  if (Find(top) != nullptr) Post(top, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Brings the record of focus in line when the host moves it into a browser; SetFocus does nothing
// if that window already has it.
void WindowSystem::OnBrowserFocused(HWND browser) {
  if (Find(browser) != nullptr) SetFocus(browser);
}

}  // namespace zplat
