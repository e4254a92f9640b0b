// What a host reports to the layer: input, paint requests, outside changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../WinDef.h"
#include "PageValue.h"
#include "Painter.h"

namespace zhost {

enum class MouseKind { Move, LeftDown, LeftUp, LeftDouble, RightDown, RightUp, Leave };
enum class TrayEvent { LeftDown, LeftUp, LeftDouble, RightDown, RightUp, Move };

class HostSink {
 public:
  virtual ~HostSink() = default;
  // Pointer at a screen position, over the top-level surface `top` (or none).
  virtual void OnMouse(HWND top, MouseKind kind, POINT screen) = 0;
  // A key-down (repeat true for auto-repeat) or key-up; `focusedBrowser` is the
  // browser window whose page holds the keyboard focus, or null. Returns true
  // when the program consumed the key, so it must not reach the page.
  virtual bool OnKey(HWND top, HWND focusedBrowser, unsigned vk, bool down, bool repeat) = 0;
  // Paint the damaged part of a top-level surface now.
  virtual void OnPaint(HWND top, Painter& painter, const RECT& damage) = 0;
  // The user or window manager moved, sized or changed the state of a surface.
  virtual void OnSurfaceChanged(HWND top, const RECT& screenRect, int showCmd) = 0;
  // The user asked the window manager to close a surface (a close shortcut).
  virtual void OnCloseRequest(HWND top) = 0;
  // A page took the keyboard focus (click into a web view).
  virtual void OnBrowserFocused(HWND browser) = 0;
  // A document finished loading in a browser (top frame or a sub-frame).
  virtual void OnDocumentComplete(HWND browser, bool topFrame, const std::u16string& url) = 0;
  // A page called a method of an object the layer handed to it. `frameUrl`
  // is the address of the calling frame's document.
  virtual void OnPageCall(HWND browser, const std::u16string& frameUrl, bool topFrame, unsigned object,
                          const std::u16string& method, const std::vector<PageValue>& args) = 0;
  // A press or click on a notification-area icon of `owner`.
  virtual void OnTrayEvent(HWND owner, unsigned id, TrayEvent event) = 0;
  // Runs the layer's queue until `done` is true (nested loops of a host).
  virtual void RunUntil(const std::function<bool()>& done) = 0;
  // Handles what is queued and due now, without waiting.
  virtual void Pump() = 0;
  // When the next timer is due (host clock, ms), -1 when none is set.
  virtual std::int64_t NextTimerDue() const = 0;
};

}  // namespace zhost
