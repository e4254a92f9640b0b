// The layer's side of the host's objects: each passes what its object
// reports on to the window system, naming the window it serves.
// Internal to the layer.
#pragma once

#include "WinDef.h"
#include "host/Host.h"

namespace zplat {

class SurfacePeer final : public zhost::SurfaceEvents {
 public:
  explicit SurfacePeer(HWND top) : m_top(top) {}
  void OnMouse(zhost::MouseKind kind, zhost::Point screen) override;
  bool OnKey(zhost::KeyCode key, bool down, bool repeat) override;
  void OnPaint(zhost::Painter& painter, const zhost::Rect& damage) override;
  void OnChanged(const zhost::Rect& screenRect, zhost::SurfaceChange change) override;
  void OnCloseRequest() override;

 private:
  HWND m_top;
};

class WebViewPeer final : public zhost::WebViewEvents {
 public:
  WebViewPeer(HWND browser, HWND top) : m_browser(browser), m_top(top) {}
  void OnFocused() override;
  bool OnKey(zhost::KeyCode key, bool down, bool repeat) override;
  void OnDocumentComplete(bool topFrame, const std::u16string& url) override;
  void OnPageCall(const std::u16string& frameUrl, bool topFrame, unsigned object, const std::u16string& method,
                  const std::vector<zhost::PageValue>& args) override;

 private:
  HWND m_browser;
  HWND m_top;
};

}  // namespace zplat
