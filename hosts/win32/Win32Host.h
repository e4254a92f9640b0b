// The Windows host: real top-level windows painted with GDI, the system's
// message loop under the layer's, monitors, cursors and fonts.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "Win32Api.h"

#include "host/Host.h"

namespace zhost {

class Win32Surface;

class Win32Host final : public Host {
 public:
  explicit Win32Host(HINSTANCE instance);
  ~Win32Host() override;
  Win32Host(const Win32Host&) = delete;
  Win32Host& operator=(const Win32Host&) = delete;

  void SetLoop(Loop* loop) override { m_loop = loop; }

  std::int64_t NowMs() override;
  bool WaitForWork(std::int64_t dueMs) override;
  void Wake() override;

  Rect ScreenRect() override;
  Rect WorkArea() override;
  Point CursorPos() override;
  void SetCursor(CursorShape shape) override;
  FontMetrics MeasureFont(const FontSpec& font) override;

  std::unique_ptr<Surface> CreateSurface(SurfaceEvents& events, const Rect& screenRect, bool taskbarEntry,
                                         WindowId window) override;
  Shell& GetShell() override;
  std::u16string OriginOf(const std::u16string& url) override;

  // For the surfaces and the shell.
  HINSTANCE Instance() const { return m_instance; }
  Loop* GetLoop() const { return m_loop; }
  HCURSOR Cursor() const { return m_cursor; }
  void Attach(Win32Surface* surface) { m_surfaces.push_back(surface); }
  // While the layer takes a mouse event, the pointer is where that event
  // happened, not where it has gone since: the layer hit-tests with it.
  void BeginInput(Point screen) { m_input = screen; m_inInput = true; }
  void EndInput() { m_inInput = false; }
  void Detach(Win32Surface* surface);

 private:
  // Hands a message to its window, or first to the page it is a key for.
  void Deliver(MSG& msg);
  // The monitor the program lives on: its first window's, else the primary.
  HMONITOR Monitor() const;

  HINSTANCE m_instance;
  Loop* m_loop = nullptr;
  HANDLE m_wake;  // set by Wake(): the next wait returns at once
  LARGE_INTEGER m_frequency{};
  std::vector<Win32Surface*> m_surfaces;
  std::map<CursorShape, HCURSOR> m_cursors;
  HCURSOR m_cursor;
  Point m_input{};
  bool m_inInput = false;
  std::unique_ptr<Shell> m_shell;  // made on first use: it may need the loop
};

}  // namespace zhost
