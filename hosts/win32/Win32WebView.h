// One web view of the layer's browser windows: the system's WebBrowser
// control, in place in a child window of its surface.
//
// Keys bound for a page pass the program's key filter first (the surface's
// page keys), then the control's own accelerators (F5, zoom, find, print),
// before the page sees them. The UI thread must have called OleInitialize.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Win32Api.h"
#include "Win32BrowserSite.h"
#include "Win32ComRef.h"
#include "Win32Factories.h"
#include "Win32PageKeys.h"
#include "Win32PagePlacement.h"
#include "host/WebView.h"

#include <ole2.h>
#include <exdisp.h>

namespace zhost {

class Win32WebView final : public WebView, public Win32PageKeys, public Win32PagePlacement {
 public:
  Win32WebView(Win32Surface& surface, WebViewEvents& events);
  ~Win32WebView() override;
  Win32WebView(const Win32WebView&) = delete;
  Win32WebView& operator=(const Win32WebView&) = delete;

  // WebView.
  void Place(const Rect& rc, bool visible) override;
  void Navigate(const std::u16string& url) override;
  std::u16string DocumentUrl() override;
  bool ScriptLookup(const std::u16string& name) override;
  void CallFunction(const std::u16string& name, const std::vector<PageValue>& args) override;
  // Through the process's audio session: the control has no mute of its own.
  void SetMuted(bool muted) override;

  // Win32PageKeys: a key the program's filter let through.
  bool TranslateAccelerator(MSG& msg) override;
  // Win32PagePlacement: the surface's scale changed.
  void Rescale() override;

  // The control's events, from the site.
  void OnBeforeNavigate2(IDispatch* frame, const std::u16string& url);
  void OnNavigateError(IDispatch* frame, const std::u16string& url);
  void OnDocumentComplete(IDispatch* frame, const std::u16string& url);
  // A page object's call, with the caller the script engine named.
  HRESULT OnPageCall(IServiceProvider* caller, unsigned object, const std::u16string& method,
                     const std::vector<PageValue>& args);

  // The program's per-executable setting that makes the control render in
  // the engine's current document mode instead of its legacy one; read by
  // the engine when the process makes its first control.
  static void SetBrowserEmulation();

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  // Sees the messages sent on the thread: the focus arriving in a page.
  static LRESULT CALLBACK OnCallWndProc(int code, WPARAM wParam, LPARAM lParam);
  // The view whose window holds `window`, if any.
  static Win32WebView* Holding(HWND window);
  // The view's child window, which the control fills, known to its surface
  // and the focus hook; false when none. Unregister: no longer known.
  bool MakeWindow();
  void Unregister();
  // The control, in place in the window; nothing when it cannot be made.
  void Embed();
  void Unembed();
  // The control's events (DWebBrowserEvents2) to the site, or no longer.
  void Advise(bool on);
  bool IsTopFrame(IUnknown* frame) const;
  // The top-level document's script object, or none.
  ComRef<IDispatch> Script() const;

  Win32Surface& m_surface;
  WebViewEvents& m_events;
  HWND m_window = nullptr;  // the view's child window; the control fills it
  ComRef<Win32BrowserSite> m_site;
  ComRef<IOleObject> m_object;
  ComRef<IWebBrowser2> m_browser;
  ComRef<IUnknown> m_identity;  // the control's IUnknown, to tell its top frame from sub-frames
  DWORD m_cookie = 0;              // of the event connection
  bool m_muted = false;            // asking the process's session for silence
  // The address of a top-level load that failed: the control shows its own
  // error page there, which is no site's document (no objects, no calls).
  std::u16string m_failedUrl;
  Rect m_rect{};  // as the layer placed the view, in its pixels
  bool m_visible = false;
};

}  // namespace zhost
