// The desktop host on GTK 3 and WebKitGTK: real windows, input, clock and
// main loop, web views and shell services for the layer.
#pragma once

#include <map>
#include <memory>

#include "UrlOrigin.h"
#include "host/Host.h"

#include "GtkPointer.h"
#include "GtkShell.h"
#include "GtkSurface.h"
#include "GtkTray.h"
#include "GtkWebViews.h"

namespace zhost {

class GtkHost : public Host {
 public:
  // gtk_init must have run.
  GtkHost();
  ~GtkHost() override;

  void SetSink(HostSink* sink) override;

  std::int64_t NowMs() override;
  bool WaitForWork(std::int64_t dueMs) override;
  void Wake() override;

  RECT ScreenRect() override;
  RECT WorkArea() override;
  int FullScreenWidth() override;
  POINT CursorPos() override;
  void SetCursor(unsigned cursorId) override;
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
  void SurfaceTakeFocus(HWND top) override;

  void WebViewCreate(HWND browser, HWND top) override;
  void WebViewDestroy(HWND browser) override;
  void WebViewPlace(HWND browser, const RECT& rc, bool visible) override;
  void WebViewNavigate(HWND browser, const std::u16string& url) override;
  std::u16string WebViewDocumentUrl(HWND browser) override { return m_webViews.DocumentUrl(browser); }
  // The page itself checks that the function exists when it is called.
  bool WebViewScriptLookup(HWND, const std::u16string&) override { return true; }
  void WebViewCallFunction(HWND browser, const std::u16string& name, const std::vector<PageValue>& args) override {
    m_webViews.CallFunction(browser, name, args);
  }
  std::u16string OriginOf(const std::u16string& url) override { return UrlOrigin(url); }

  int MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, unsigned type) override;
  unsigned PopupMenu(HWND owner, const std::vector<MenuItem>& items, POINT screen) override;
  bool OpenExternal(const std::u16string& address) override;
  bool TrayAdd(const TrayIcon& icon) override;
  bool TrayRemove(HWND owner, unsigned id) override;
  std::u16string CacheFolder() override;
  void DropWebMemoryCache() override { m_webViews.DropMemoryCache(); }

 private:
  GtkSurface* Surface(HWND top) const;
  GdkCursor* Cursor(unsigned cursorId);
  GdkMonitor* Monitor() const;

  HostSink* m_sink = nullptr;
  GtkWebViews m_webViews;
  GtkShell m_shell;
  GtkPointer m_pointer;  // before the tray, which tells it of its presses
  GtkTray m_tray;
  std::map<HWND, std::unique_ptr<GtkSurface>> m_surfaces;
  std::map<unsigned, GdkCursor*> m_cursors;
  GdkCursor* m_cursor = nullptr;
};

}  // namespace zhost
