// INTERIM web view of the Win32 host, until the WebBrowser control's
// container lands: a blank child window where the page would be. It takes
// the focus on a click and its keys pass the program's filter, but it loads
// nothing: no document ever completes and no page calls the program.
#pragma once

#include "Win32Api.h"

#include "host/Host.h"

namespace zhost {

class Win32Surface;

class Win32InterimWebView final : public WebView {
 public:
  Win32InterimWebView(Win32Surface& surface, WebViewEvents& events);
  ~Win32InterimWebView() override;
  Win32InterimWebView(const Win32InterimWebView&) = delete;
  Win32InterimWebView& operator=(const Win32InterimWebView&) = delete;

  void Place(const Rect& rc, bool visible) override;
  void Navigate(const std::u16string&) override {}
  std::u16string DocumentUrl() override { return u""; }
  bool ScriptLookup(const std::u16string&) override { return false; }
  void CallFunction(const std::u16string&, const std::vector<PageValue>&) override {}

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  Win32Surface& m_surface;
  WebViewEvents& m_events;
  HWND m_hwnd = nullptr;
};

}  // namespace zhost
