// A deterministic host for tests and tools: a virtual screen and clock,
// injected input, scripted answers for boxes and menus, a recording web view
// and shell, and drawing into memory images through cairo.
#pragma once

#include <cairo.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/Host.h"

namespace zhost {

struct MessageBoxCall {
  HWND owner;
  std::u16string text;
  std::u16string caption;
  unsigned type;
};

struct MenuCall {
  HWND owner;
  std::vector<MenuItem> items;
  POINT at;
};

struct WebViewState {
  HWND top = nullptr;
  RECT rect{};
  bool visible = false;
  std::vector<std::u16string> navigations;
  std::vector<RECT> placements;  // every rectangle the view was given, in order
  std::u16string document;       // address of the loaded top-level document
};

struct SurfaceRecord {
  RECT rect{};
  SurfaceState state = SurfaceState::Hidden;
  bool taskbarEntry = false;
  std::u16string title;
  DibPtr icon;
  RECT damage{};
  cairo_surface_t* image = nullptr;
};

class HeadlessHost : public Host {
 public:
  HeadlessHost();
  ~HeadlessHost() override;

  // Host.
  void SetSink(HostSink* sink) override { m_sink = sink; }
  std::int64_t NowMs() override { return m_now; }
  bool WaitForWork(std::int64_t dueMs) override;
  void Wake() override {}
  RECT ScreenRect() override { return m_screen; }
  RECT WorkArea() override { return m_workArea; }
  int FullScreenWidth() override { return m_workArea.right - m_workArea.left; }
  POINT CursorPos() override { return m_cursor; }
  void SetCursor(unsigned cursorId) override { m_cursorId = cursorId; }
  FontMetrics MeasureFont(const FontSpec& font) override;
  void SurfaceCreate(HWND top, const RECT& screenRect, bool taskbarEntry) override;
  void SurfaceDestroy(HWND top) override;
  void SurfacePlace(HWND top, const RECT& screenRect) override;
  void SurfaceShow(HWND top, SurfaceState state) override;
  void SurfaceSetTitle(HWND top, const std::u16string& title) override;
  void SurfaceSetIcon(HWND top, const DibPtr& icon) override;
  void SurfaceInvalidate(HWND top, const RECT& clientRect) override;
  void SurfaceBeginMove(HWND top, POINT screen) override;
  void SurfaceBeginResize(HWND top, unsigned edge, POINT screen) override;
  void SurfaceTakeFocus(HWND) override { m_pageFocus = nullptr; }
  void WebViewCreate(HWND browser, HWND top) override;
  void WebViewDestroy(HWND browser) override;
  void WebViewPlace(HWND browser, const RECT& rc, bool visible) override;
  void WebViewNavigate(HWND browser, const std::u16string& url) override;
  std::u16string WebViewDocumentUrl(HWND browser) override;
  bool WebViewScriptLookup(HWND browser, const std::u16string& name) override;
  void WebViewCallFunction(HWND browser, const std::u16string& name, const std::vector<PageValue>& args) override;
  std::u16string OriginOf(const std::u16string& url) override;
  int MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, unsigned type) override;
  unsigned PopupMenu(HWND owner, const std::vector<MenuItem>& items, POINT screen) override;
  bool OpenExternal(const std::u16string& address) override;
  bool TrayAdd(const TrayIcon& icon) override;
  bool TrayRemove(HWND owner, unsigned id) override;
  std::u16string CacheFolder() override { return m_cacheFolder; }
  void DropWebMemoryCache() override { ++m_memoryCacheDrops; }

  // Screen and clock.
  void SetScreen(const RECT& screen, const RECT& workArea) {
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
  bool KeyDown(unsigned vk, bool repeat = false);
  bool KeyUp(unsigned vk);
  // A page takes the keyboard focus, as a click into it would do.
  void FocusPage(HWND browser);
  HWND PageFocus() const { return m_pageFocus; }
  const std::vector<unsigned>& KeysToPages() const { return m_keysToPages; }
  bool Dragging() const { return m_drag.top != nullptr; }

  // Scripted answers and what was asked.
  void AnswerMessageBox(int answer) { m_boxAnswers.push_back(answer); }
  void AnswerMenu(unsigned command) { m_menuAnswers.push_back(command); }
  // Runs `step` when the program waits for input in a loop (DoModal).
  void WhenIdle(std::function<void()> step) { m_idleSteps.push_back(std::move(step)); }
  const std::vector<MessageBoxCall>& MessageBoxes() const { return m_boxes; }
  const std::vector<MenuCall>& Menus() const { return m_menus; }
  const std::vector<std::u16string>& OpenedExternally() const { return m_external; }
  const std::map<unsigned, TrayIcon>& TrayIcons() const { return m_tray; }
  void TrayEvent(HWND owner, unsigned id, zhost::TrayEvent event);
  unsigned CursorShape() const { return m_cursorId; }
  void SetCacheFolder(std::u16string folder) { m_cacheFolder = std::move(folder); }
  int MemoryCacheDrops() const { return m_memoryCacheDrops; }

  // Web views.
  const std::map<HWND, WebViewState>& WebViews() const { return m_views; }
  const WebViewState* WebView(HWND browser) const;
  // The browser's document finished loading (by default the address it was
  // last sent to); a top-frame one becomes the browser's document.
  void CompleteDocument(HWND browser, bool topFrame = true, const std::u16string& url = u"");
  // Global functions the documents define (every browser's, until set per browser).
  void SetPageFunctions(std::vector<std::u16string> names) { m_pageFunctions = std::move(names); }
  struct PageCallRecord {
    HWND browser;
    std::u16string function;
    std::vector<PageValue> args;
  };
  const std::vector<PageCallRecord>& FunctionCalls() const { return m_functionCalls; }
  // A page calls `method` of an object it was handed.
  void PageCall(HWND browser, const std::u16string& frameUrl, unsigned object, const std::u16string& method,
                const std::vector<PageValue>& args, bool topFrame = true);

  // Surfaces and pictures.
  const SurfaceRecord* Surface(HWND top) const;
  // Paints what is damaged and returns the surface's picture (owned by the host).
  cairo_surface_t* Render(HWND top);
  COLORREF Pixel(HWND top, int x, int y);
  bool SavePng(HWND top, const std::string& path);

 private:
  HWND TopAt(POINT p) const;
  void Mouse(MouseKind kind, int x, int y);

  HostSink* m_sink = nullptr;
  std::int64_t m_now = 0;
  RECT m_screen{0, 0, 1920, 1080};
  RECT m_workArea{0, 0, 1920, 1040};
  POINT m_cursor{0, 0};
  unsigned m_cursorId = 0;
  HWND m_pageFocus = nullptr;
  std::vector<unsigned> m_keysToPages;
  std::map<HWND, SurfaceRecord> m_surfaces;
  std::map<HWND, WebViewState> m_views;
  std::deque<int> m_boxAnswers;
  std::deque<unsigned> m_menuAnswers;
  std::deque<std::function<void()>> m_idleSteps;
  std::vector<MessageBoxCall> m_boxes;
  std::vector<MenuCall> m_menus;
  std::vector<std::u16string> m_external;
  std::map<unsigned, TrayIcon> m_tray;
  std::u16string m_cacheFolder;
  std::vector<std::u16string> m_pageFunctions;
  std::vector<PageCallRecord> m_functionCalls;
  int m_memoryCacheDrops = 0;
  struct Drag {
    HWND top = nullptr;
    unsigned edge = 0;  // 0 moves
    POINT start{};
    RECT startRect{};
  } m_drag;
};

}  // namespace zhost
