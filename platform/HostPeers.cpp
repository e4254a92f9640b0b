#include "private/HostPeers.h"

#include "ScriptHost.h"
#include "private/ClassProcs.h"
#include "private/WindowSystem.h"

namespace zplat {

namespace {
WindowSystem& Ws() { return WindowSystem::Get(); }
}  // namespace

void SurfacePeer::OnMouse(zhost::MouseKind kind, zhost::Point screen) { Ws().OnMouse(kind, screen); }

bool SurfacePeer::OnKey(zhost::KeyCode key, bool down, bool repeat) {
  // The null browser marks a key that came from the surface itself, not from a web view.
  return Ws().OnKey(m_top, nullptr, key, down, repeat);
}

void SurfacePeer::OnPaint(zhost::Painter& painter, const zhost::Rect& damage) { Ws().OnPaint(m_top, painter, damage); }

void SurfacePeer::OnChanged(const zhost::Rect& screenRect, zhost::SurfaceChange change) {
  Ws().OnSurfaceChanged(m_top, screenRect, change);
}

void SurfacePeer::OnCloseRequest() { Ws().OnCloseRequest(m_top); }

void WebViewPeer::OnFocused() { Ws().OnBrowserFocused(m_browser); }

bool WebViewPeer::OnKey(zhost::KeyCode key, bool down, bool repeat) {
  return Ws().OnKey(m_top, m_browser, key, down, repeat);
}

void WebViewPeer::OnDocumentComplete(bool topFrame, const std::u16string& url) {
  BrowserDocumentComplete(m_browser, topFrame, url);
}

void WebViewPeer::OnPageCall(const std::u16string& frameUrl, bool, unsigned object, const std::u16string& method,
                             const std::vector<zhost::PageValue>& args) {
  // The unnamed flag is ignored: DispatchPageCall decides from the frame's address and the
  // browser's document.
  DispatchPageCall(m_browser, frameUrl, object, method, args);
}

}  // namespace zplat
