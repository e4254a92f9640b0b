// A deterministic host for tests and tools: a virtual screen and clock, a
// recording web view and shell answering from a script, and drawing into
// memory images through cairo. Tests and tools drive it through
// HeadlessDriver, which injects input and reads what was recorded.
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
  int dpi = 96;  // of the picture: device pixels per inch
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

  struct PageCallRecord {
    WindowId browser;
    std::u16string function;
    std::vector<PageValue> args;
  };

 protected:
  // The objects the layer holds (HeadlessObjects.h).
  class HeadlessSurface;
  class HeadlessWebView;
  class HeadlessTrayIcon;

  HeadlessSurface* FindSurface(WindowId top) const;
  HeadlessWebView* FindWebView(WindowId browser) const;
  bool Covered(Point p) const;

  // What the driver sets and reads (HeadlessDriver).
  Loop* m_loop = nullptr;
  std::int64_t m_now = 0;
  Rect m_screen{0, 0, 1920, 1080};
  Rect m_workArea{0, 0, 1920, 1040};
  Point m_cursor{0, 0};
  int m_dpi = 96;  // of new surfaces' pictures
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
