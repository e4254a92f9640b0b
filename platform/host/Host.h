// The boundary between the layer and the outside world it runs in. A host
// implements Host, Surface, WebView, Shell and TrayIcon in its own folder and
// includes nothing of the layer but this folder; the layer answers through
// Loop and the *Events interfaces. See platform/README.md.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Painter.h"
#include "Shell.h"
#include "Surface.h"
#include "Types.h"
#include "WebView.h"

namespace zhost {

// The layer's message queue, as a host's own loops see it.
class Loop {
 public:
  // Runs the queue until `done` is true (nested loops of a host).
  virtual void RunUntil(const std::function<bool()>& done) = 0;
  // Handles what is queued and due now, without waiting.
  virtual void Pump() = 0;
  // When the next timer is due (host clock, ms), -1 when none is set.
  virtual std::int64_t NextTimerDue() const = 0;

 protected:
  ~Loop() = default;
};

class Host {
 public:
  virtual ~Host() = default;
  virtual void SetLoop(Loop* loop) = 0;

  // Time and waiting.
  virtual std::int64_t NowMs() = 0;
  // Waits until input, a Wake() or the time `dueMs` (-1: none). Returns false
  // when nothing can ever arrive (a headless host with nothing scripted).
  virtual bool WaitForWork(std::int64_t dueMs) = 0;
  virtual void Wake() = 0;

  // Screen, pointer, fonts.
  virtual Rect ScreenRect() = 0;
  virtual Rect WorkArea() = 0;
  virtual Point CursorPos() = 0;
  virtual void SetCursor(CursorShape shape) = 0;
  virtual FontMetrics MeasureFont(const FontSpec& font) = 0;

  // A borderless top-level surface, hidden until shown.
  virtual std::unique_ptr<Surface> CreateSurface(SurfaceEvents& events, const Rect& screenRect, bool taskbarEntry,
                                                 WindowId window) = 0;
  virtual Shell& GetShell() = 0;

  // "scheme://host:port" of an address by a real URL parser (default ports
  // filled in), or empty when the address has no such origin.
  virtual std::u16string OriginOf(const std::u16string& url) = 0;
};

// Implemented by the layer: the host it runs on from now on (null: none).
void InstallHost(Host* host);

}  // namespace zhost
