// One web view of the layer's browser windows: a WebKitWebView laid over its
// surface, made at the first navigation, when the origin whose web process
// it may share is known.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GtkFailurePage.h"
#include "host/Host.h"

#include <webkit2/webkit2.h>

namespace zhost {

class GtkFrameBusting;
class GtkNewWindows;
class GtkPageActivity;
class GtkPageKeys;
class GtkScriptDialogs;
class GtkSurface;
class GtkWebEngine;

class GtkWebView final : public WebView {
 public:
  GtkWebView(GtkWebEngine& engine, GtkSurface& surface, WebViewEvents& events);
  ~GtkWebView() override;
  GtkWebView(const GtkWebView&) = delete;
  GtkWebView& operator=(const GtkWebView&) = delete;

  // WebView.
  void Place(const Rect& rc, bool visible) override;
  void Navigate(const std::u16string& url) override;
  std::u16string DocumentUrl() override;
  // The page itself checks that the function exists when it is called.
  bool ScriptLookup(const std::u16string&) override { return true; }
  void CallFunction(const std::u16string& name, const std::vector<PageValue>& args) override;
  // The engine's own mute: the page and its audio graph run on, unheard.
  void SetMuted(bool muted) override;

  // The origin of the first address, and whether the view still shows it.
  bool ShowsOrigin(const std::u16string& origin) const;

 private:
  void Realize(const std::u16string& url);
  void Wire();
  // Reloads a page whose web process was lost, a few times a minute at most.
  void Recover();

  // Signal handlers, named after their signals.
  static void OnLoadChanged(WebKitWebView* widget, WebKitLoadEvent event, gpointer self);
  static gboolean OnFocusInEvent(GtkWidget*, GdkEventFocus*, gpointer self);
  static gboolean OnEnterFullscreen(WebKitWebView* widget, gpointer self);
  static gboolean OnLeaveFullscreen(WebKitWebView* widget, gpointer self);
  static void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  static void OnScriptMessageReceived(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static void OnBridgeMessageReceived(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static gboolean OnRetry(gpointer self);

  GtkWebEngine& m_engine;
  GtkSurface& m_surface;
  WebViewEvents& m_events;
  WebKitWebView* m_widget = nullptr;
  WebKitUserContentManager* m_content = nullptr;
  std::unique_ptr<GtkPageKeys> m_keys;  // with the widget
  std::u16string m_origin;  // of the first address
  Rect m_rect{};
  bool m_visible = false;
  bool m_muted = false;  // given to the widget when it is made
  std::vector<gint64> m_reloads;  // when the page was reloaded after a lost web process (µs)
  guint m_retry = 0;              // a reload waiting for the limit to allow it
  GtkFailurePage m_failure;       // the page shown when a load fails
  std::unique_ptr<GtkPageActivity> m_activity;  // with the widget, before what asks it
  std::unique_ptr<GtkScriptDialogs> m_dialogs;
  std::unique_ptr<GtkNewWindows> m_newWindows;
  std::unique_ptr<GtkFrameBusting> m_busting;
};

}  // namespace zhost
