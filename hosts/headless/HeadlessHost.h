// A deterministic host for tests and tools: a virtual screen and clock,
// injected input, scripted answers for boxes and menus, a recording web view
// and shell, and drawing into memory images through cairo.
//
// Tests name surfaces and web views by the layer's window handles (the
// WindowId each object was created with).
#pragma once

#include <cairo.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/Host.h"

namespace zhost {

struct MessageBoxCall {
  WindowId owner;
  std::u16string text;
  std::u16string caption;
  BoxType type;
};

struct MenuCall {
  WindowId owner;
  std::vector<MenuItem> items;
  Point at;
};

struct WebViewState {
  WindowId top = nullptr;
  Rect rect{};
  bool visible = false;
  std::vector<std::u16string> navigations;
  std::vector<Rect> placements;  // every rectangle the view was given, in order
  std::u16string document;       // address of the loaded top-level document
  bool muted = false;
};

struct SurfaceRecord {
  Rect rect{};
  SurfaceState state = SurfaceState::Hidden;
  bool taskbarEntry = false;
  std::u16string title;
  PicturePtr icon;
  Rect damage{};
  cairo_surface_t* image = nullptr;
};

struct TrayIconState {
  std::u16string tip;
  PicturePtr icon;
};

class HeadlessHost : public Host, public Shell {
 public:
  HeadlessHost();
  ~HeadlessHost() override;

  // Host.
  void SetLoop(Loop* loop) override { m_loop = loop; }
  std::int64_t NowMs() override { return m_now; }
  bool WaitForWork(std::int64_t dueMs) override;
  void Wake() override {}
  Rect ScreenRect() override { return m_screen; }
  Rect WorkArea() override { return m_workArea; }
  int FullScreenWidth() override { return m_workArea.right - m_workArea.left; }
  Point CursorPos() override { return m_cursor; }
  void SetCursor(CursorShape shape) override { m_cursorShape = shape; }
  FontMetrics MeasureFont(const FontSpec& font) override;
  std::unique_ptr<Surface> CreateSurface(SurfaceEvents& events, const Rect& screenRect, bool taskbarEntry,
                                         WindowId window) override;
  Shell& GetShell() override { return *this; }
  std::u16string OriginOf(const std::u16string& url) override;

  // Shell.
  BoxAnswer MessageBox(Surface* owner, const std::u16string& text, const std::u16string& caption,
                       BoxType type) override;
  unsigned PopupMenu(Surface* owner, const std::vector<MenuItem>& items, Point screen) override;
  bool OpenExternal(const std::u16string& address) override;
  std::unique_ptr<TrayIcon> AddTrayIcon(TrayEvents& events, const std::u16string& tip,
                                        const PicturePtr& icon) override;
  std::u16string CacheFolder() override { return m_cacheFolder; }
  void DropWebMemoryCache() override { ++m_memoryCacheDrops; }

  // Screen and clock.
  void SetScreen(const Rect& screen, const Rect& workArea) {
    m_screen = screen;
    m_workArea = workArea;
  }
  // Moves the clock forward, delivering every timer tick due on the way.
  void Advance(std::int64_t ms);
  void Pump();

  // Input, in screen coordinates; each call is handled before it returns.
  void MouseMove(int x, int y);
  void MouseDown(int x, int y);
  void MouseUp(int x, int y);
  void Click(int x, int y);
  // Returns true when the program consumed the key (it never reached a page).
  bool KeyDown(KeyCode key, bool repeat = false);
  bool KeyUp(KeyCode key);
  // The window manager moved, sized, minimized or restored a surface.
  void ChangeSurface(WindowId top, const Rect& screenRect, SurfaceChange change);
  // Another program's window over the surfaces at `rect` (screen): it takes
  // the pointer's input there. Uncover removes them all.
  void Cover(const Rect& rect) { m_covers.push_back(rect); }
  void Uncover() { m_covers.clear(); }
  // A page takes the keyboard focus, as a click into it would do.
  void FocusPage(WindowId browser);
  const std::vector<KeyCode>& KeysToPages() const { return m_keysToPages; }
  bool Dragging() const { return m_drag.surface != nullptr; }

  // Scripted answers and what was asked.
  void AnswerMessageBox(BoxAnswer answer) { m_boxAnswers.push_back(answer); }
  void AnswerMenu(unsigned command) { m_menuAnswers.push_back(command); }
  // Runs `step` when the program waits for input in a loop (DoModal).
  void WhenIdle(std::function<void()> step) { m_idleSteps.push_back(std::move(step)); }
  const std::vector<MessageBoxCall>& MessageBoxes() const { return m_boxes; }
  const std::vector<MenuCall>& Menus() const { return m_menus; }
  const std::vector<std::u16string>& OpenedExternally() const { return m_external; }
  // The notification-area icons, oldest first.
  std::vector<const TrayIconState*> TrayIcons() const;
  // A press or click on the `index`th icon.
  void TrayEvent(zhost::TrayEvent event, size_t index = 0);
  CursorShape Cursor() const { return m_cursorShape; }
  void SetCacheFolder(std::u16string folder) { m_cacheFolder = std::move(folder); }
  int MemoryCacheDrops() const { return m_memoryCacheDrops; }

  // Web views.
  std::map<WindowId, const WebViewState*> WebViews() const;
  const WebViewState* WebViewOf(WindowId browser) const;
  // The address of the browser's top-level document; empty when none is loaded.
  std::u16string DocumentOf(WindowId browser) const;
  // The browser's document finished loading (by default the address it was
  // last sent to); a top-frame one becomes the browser's document.
  void CompleteDocument(WindowId browser, bool topFrame = true, const std::u16string& url = u"");
  // Global functions the documents define (every browser's, until set per browser).
  void SetPageFunctions(std::vector<std::u16string> names) { m_pageFunctions = std::move(names); }
  struct PageCallRecord {
    WindowId browser;
    std::u16string function;
    std::vector<PageValue> args;
  };
  const std::vector<PageCallRecord>& FunctionCalls() const { return m_functionCalls; }
  // A page calls `method` of an object it was handed.
  void PageCall(WindowId browser, const std::u16string& frameUrl, unsigned object, const std::u16string& method,
                const std::vector<PageValue>& args, bool topFrame = true);

  // Surfaces and pictures.
  const SurfaceRecord* SurfaceOf(WindowId top) const;
  // Paints what is damaged and returns the surface's picture (owned by the host).
  cairo_surface_t* Render(WindowId top);
  Color Pixel(WindowId top, int x, int y);
  bool SavePng(WindowId top, const std::string& path);

 private:
  class HeadlessSurface;
  class HeadlessWebView;
  class HeadlessTrayIcon;

  HeadlessSurface* FindSurface(WindowId top) const;
  HeadlessWebView* FindWebView(WindowId browser) const;
  HeadlessSurface* TopAt(Point p) const;
  bool Covered(Point p) const;
  void Mouse(MouseKind kind, int x, int y);

  Loop* m_loop = nullptr;
  std::int64_t m_now = 0;
  Rect m_screen{0, 0, 1920, 1080};
  Rect m_workArea{0, 0, 1920, 1040};
  Point m_cursor{0, 0};
  CursorShape m_cursorShape = CursorShape::Arrow;
  HeadlessWebView* m_pageFocus = nullptr;
  std::vector<KeyCode> m_keysToPages;
  std::vector<HeadlessSurface*> m_surfaces;  // oldest first; each removes itself
  std::vector<HeadlessWebView*> m_views;
  std::vector<HeadlessTrayIcon*> m_tray;
  std::vector<Rect> m_covers;
  std::deque<BoxAnswer> m_boxAnswers;
  std::deque<unsigned> m_menuAnswers;
  std::deque<std::function<void()>> m_idleSteps;
  std::vector<MessageBoxCall> m_boxes;
  std::vector<MenuCall> m_menus;
  std::vector<std::u16string> m_external;
  std::u16string m_cacheFolder;
  std::vector<std::u16string> m_pageFunctions;
  std::vector<PageCallRecord> m_functionCalls;
  int m_memoryCacheDrops = 0;
  struct Drag {
    HeadlessSurface* surface = nullptr;
    std::optional<ResizeEdge> edge;  // none: a move
    Point start{};
    Rect startRect{};
  } m_drag;
};

}  // namespace zhost
