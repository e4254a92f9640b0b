// The tests' and tools' side of the headless host: the screen and clock,
// input injected in screen coordinates, scripted answers, and what the
// program asked of the host, its pictures included.
//
// Surfaces and web views are named by the layer's window handles (the
// WindowId each object was created with).
#pragma once

#include "HeadlessHost.h"

namespace zhost {

class HeadlessDriver : public HeadlessHost {
 public:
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
  HeadlessSurface* TopAt(Point p) const;
  void Mouse(MouseKind kind, int x, int y);
};

}  // namespace zhost
