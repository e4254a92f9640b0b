// The web views of the layer's browser windows: one WebKitWebView each, all
// on one web context whose cache and data live in the program's own folders.
// Views that start on the same origin share one web process.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/Host.h"

#include <webkit2/webkit2.h>

namespace zhost {

class GtkSurface;

class GtkWebViews {
 public:
  GtkWebViews();
  ~GtkWebViews();
  GtkWebViews(const GtkWebViews&) = delete;
  GtkWebViews& operator=(const GtkWebViews&) = delete;

  void SetSink(HostSink* sink) { m_sink = sink; }
  void Create(HWND browser, GtkSurface& surface);
  void Destroy(HWND browser);
  // Destroys the views laid over a surface that goes away.
  void DestroyOn(const GtkSurface& surface);
  void Place(HWND browser, const RECT& rc, bool visible);
  void Navigate(HWND browser, const std::u16string& url);
  // The top-level document's address; empty when none is loaded.
  std::u16string DocumentUrl(HWND browser) const;
  void CallFunction(HWND browser, const std::u16string& name, const std::vector<PageValue>& args);
  // Forgets what the engine keeps in memory, so pages load from the network again.
  void DropMemoryCache();

 private:
  struct View {
    GtkWebViews* owner;
    HWND browser;
    GtkSurface* surface;
    // Made at the first navigation, when the origin it shares a process with is known.
    WebKitWebView* widget = nullptr;
    WebKitUserContentManager* content = nullptr;
    std::u16string origin;  // of the first address
    RECT rect{};
    bool visible = false;
    std::vector<gint64> reloads;  // when the page was reloaded after a lost web process (µs)
    guint retry = 0;              // a reload waiting for the limit to allow it
  };
  // Reloads a page whose web process was lost, a few times a minute at most.
  static void Recover(View& view);
  static gboolean OnRetry(gpointer view);

  WebKitWebContext* Context();
  WebKitSettings* Settings();
  void Realize(View& view, const std::u16string& url);
  View* SameOrigin(const std::u16string& origin) const;
  void Wire(View& view);

  // Signal handlers, named after their signals.
  static void OnLoadChanged(WebKitWebView* widget, WebKitLoadEvent event, gpointer view);
  static gboolean OnFocusInEvent(GtkWidget*, GdkEventFocus*, gpointer view);
  static void OnWebProcessTerminated(WebKitWebView* widget, WebKitWebProcessTerminationReason reason, gpointer view);
  static void OnScriptMessageReceived(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view);
  static void OnBridgeMessageReceived(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view);

  HostSink* m_sink = nullptr;
  WebKitWebContext* m_context = nullptr;
  WebKitSettings* m_settings = nullptr;
  std::map<HWND, std::unique_ptr<View>> m_views;
};

}  // namespace zhost
