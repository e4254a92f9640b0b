#include "GtkWebView.h"

#include <algorithm>

#include "GtkConvert.h"
#include "GtkFrameBusting.h"
#include "GtkNewWindows.h"
#include "GtkPageActivity.h"
#include "GtkPageKeys.h"
#include "GtkPermissions.h"
#include "GtkScriptDialogs.h"
#include "GtkScriptBridge.h"
#include "GtkSoftwareGl.h"
#include "GtkSurface.h"
#include "GtkWebEngine.h"
#include "UrlOrigin.h"

namespace zhost {

namespace {

// Name of the channel on which sub-frames report their completed documents.
constexpr const char* kFrameChannel = "zimbrelFrame";

// In every frame but the top one: report the document once it has loaded.
// It runs in the bridge's isolated world, the only one that can reach the
// channel, and counts only the engine's own load event: a page can neither
// post to the channel nor fake the event.
constexpr const char* kFrameScript =
    "if (window.top !== window) {\n"
    "  window.addEventListener('load', function (event) {\n"
    "    if (event.isTrusted && event.target === document)\n"
    "      window.webkit.messageHandlers.zimbrelFrame.postMessage(String(location.href));\n"
    "  });\n"
    "}\n";

}  // namespace

GtkWebView::GtkWebView(GtkWebEngine& engine, GtkSurface& surface, WebViewEvents& events)
    : m_engine(engine), m_surface(surface), m_events(events) {
  m_engine.m_views.push_back(this);
}

GtkWebView::~GtkWebView() {
  std::erase(m_engine.m_views, this);
  if (m_retry != 0) g_source_remove(m_retry);
  if (m_widget == nullptr) return;  // never navigated
  m_dialogs.reset();
  m_newWindows.reset();
  m_failure.Forget();  // no retry of its own from now on
  m_busting.reset();
  g_signal_handlers_disconnect_by_data(m_widget, this);
  g_signal_handlers_disconnect_by_data(m_content, this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(m_content, kFrameChannel,
                                                                        GtkScriptBridge::kWorld);
  GtkScriptBridge::Uninstall(m_content);
  m_keys.reset();  // its find bar and print dialog go with the tab
  m_activity.reset();
  m_surface.RemoveChild(GTK_WIDGET(m_widget));
  gtk_widget_destroy(GTK_WIDGET(m_widget));
  g_object_unref(m_widget);
  g_object_unref(m_content);
}

bool GtkWebView::ShowsOrigin(const std::u16string& origin) const {
  if (m_widget == nullptr || m_origin != origin) return false;
  // Only while it still shows that origin: it may have gone elsewhere since.
  const char* uri = webkit_web_view_get_uri(m_widget);
  return uri == nullptr || UrlOrigin(Utf16(uri)) == origin;
}

void GtkWebView::Realize(const std::u16string& url) {
  if (m_widget != nullptr) return;
  // One content manager per view: its script messages then name their view.
  m_content = webkit_user_content_manager_new();
  GtkScriptBridge::AddScript(m_content, kFrameScript, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);
  GtkScriptBridge::Install(m_content);
  GtkSoftwareGl::Install(m_content);
  // Tabs of one origin share a web process; a tab of another origin gets one
  // of its own (WebKit would keep even another site in a related view's
  // process), so the portal's pages stay apart from everyone else's.
  m_origin = UrlOrigin(url);
  GtkWebView* related = m_engine.SameOrigin(m_origin);
  m_widget = WEBKIT_WEB_VIEW(
      related != nullptr ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related->m_widget,
                                        "user-content-manager", m_content, "settings", m_engine.Settings(),
                                        "website-policies", m_engine.Policies(), nullptr)
                         : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_engine.Context(),
                                        "user-content-manager", m_content, "settings", m_engine.Settings(),
                                        "website-policies", m_engine.Policies(), nullptr));
  g_object_ref_sink(m_widget);
  m_activity = std::make_unique<GtkPageActivity>(m_widget, m_content);
  webkit_web_view_set_is_muted(m_widget, m_muted);
  Wire();
  webkit_user_content_manager_register_script_message_handler_in_world(m_content, kFrameChannel,
                                                                      GtkScriptBridge::kWorld);
  m_keys = std::make_unique<GtkPageKeys>(m_surface, m_widget, m_events, *m_activity);
  m_surface.AddChild(GTK_WIDGET(m_widget), m_events, m_keys.get());
  m_surface.PlaceChild(GTK_WIDGET(m_widget), m_rect, m_visible);
  m_keys->Place(m_rect, m_visible);
}

void GtkWebView::Wire() {
  m_busting = std::make_unique<GtkFrameBusting>(m_widget);
  m_failure.Attach(m_widget, *m_busting);
  g_signal_connect(m_widget, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(m_widget, "focus-in-event", G_CALLBACK(OnFocusInEvent), this);
  g_signal_connect(m_widget, "enter-fullscreen", G_CALLBACK(OnEnterFullscreen), this);
  g_signal_connect(m_widget, "leave-fullscreen", G_CALLBACK(OnLeaveFullscreen), this);
  g_signal_connect(m_widget, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
  g_signal_connect(m_content, "script-message-received::zimbrelFrame", G_CALLBACK(OnScriptMessageReceived), this);
  g_signal_connect(m_content, GtkScriptBridge::kMessageSignal, G_CALLBACK(OnBridgeMessageReceived), this);
  // What a page asks of its browser beyond its own view.
  if (m_engine.m_shell != nullptr)
    m_newWindows = std::make_unique<GtkNewWindows>(m_widget, *m_engine.m_shell, *m_activity);
  GtkPermissions::Wire(m_widget);
  m_dialogs = std::make_unique<GtkScriptDialogs>(m_widget, m_surface.Window(), *m_activity);
}

void GtkWebView::Place(const Rect& rc, bool visible) {
  m_rect = rc;
  m_visible = visible;
  if (m_widget == nullptr) return;
  m_surface.PlaceChild(GTK_WIDGET(m_widget), rc, visible);
  m_keys->Place(rc, visible);
  m_dialogs->Place(visible && !IsEmpty(rc));  // a parked view is out of sight
}

void GtkWebView::Navigate(const std::u16string& url) {
  Realize(url);
  m_failure.Forget();
  std::string address = Utf8(url);
  if (m_failure.ShowIfBlocked(address)) return;
  m_busting->Expect(address);
  webkit_web_view_load_uri(m_widget, address.c_str());
}

std::u16string GtkWebView::DocumentUrl() {
  // The failed address, which the user asked for and may try again.
  if (m_failure.Shows()) return m_failure.Address();
  const char* uri = m_widget != nullptr ? webkit_web_view_get_uri(m_widget) : nullptr;
  return uri != nullptr ? Utf16(uri) : u"";
}

void GtkWebView::CallFunction(const std::u16string& name, const std::vector<PageValue>& args) {
  // The failure page is no site's document: no objects for it.
  if (m_widget != nullptr && !m_failure.Shows()) GtkScriptBridge::CallFunction(m_widget, name, args);
}

void GtkWebView::SetMuted(bool muted) {
  m_muted = muted;
  if (m_widget != nullptr) webkit_web_view_set_is_muted(m_widget, muted);
}

void GtkWebView::OnLoadChanged(WebKitWebView* widget, WebKitLoadEvent event, gpointer self) {
  if (event != WEBKIT_LOAD_FINISHED || static_cast<GtkWebView*>(self)->m_failure.Shows()) return;
  static_cast<GtkWebView*>(self)->m_events.OnDocumentComplete(true, Utf16(webkit_web_view_get_uri(widget)));
}

void GtkWebView::OnScriptMessageReceived(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  if (static_cast<GtkWebView*>(self)->m_failure.Shows()) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (value == nullptr || !jsc_value_is_string(value)) return;
  gchar* url = jsc_value_to_string(value);
  std::u16string address = Utf16(url);
  g_free(url);
  static_cast<GtkWebView*>(self)->m_events.OnDocumentComplete(false, address);
}

void GtkWebView::OnBridgeMessageReceived(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  if (static_cast<GtkWebView*>(self)->m_failure.Shows()) return;  // no calls from the failure page
  GtkScriptBridge::Deliver(static_cast<GtkWebView*>(self)->m_events, result);
}

gboolean GtkWebView::OnFocusInEvent(GtkWidget*, GdkEventFocus*, gpointer self) {
  static_cast<GtkWebView*>(self)->m_events.OnFocused();
  return FALSE;
}

gboolean GtkWebView::OnEnterFullscreen(WebKitWebView* widget, gpointer self) {
  // Handled (TRUE) is a refusal: the page's request then fails.
  return static_cast<GtkWebView*>(self)->m_surface.EnterFullscreen(GTK_WIDGET(widget)) ? FALSE : TRUE;
}

gboolean GtkWebView::OnLeaveFullscreen(WebKitWebView* widget, gpointer self) {
  static_cast<GtkWebView*>(self)->m_surface.LeaveFullscreen(GTK_WIDGET(widget));
  return FALSE;
}

void GtkWebView::OnWebProcessTerminated(WebKitWebView* widget, WebKitWebProcessTerminationReason reason,
                                        gpointer self) {
  auto* view = static_cast<GtkWebView*>(self);
  // The page that was fullscreen is gone, and the engine says nothing of
  // its leaving: the window takes its normal layout back.
  view->m_surface.LeaveFullscreen(GTK_WIDGET(widget));
  // A lost web process (seen now and then with software GL) leaves a blank
  // tab; loading the page again brings it back.
  if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) view->Recover();
}

void GtkWebView::Recover() {
  constexpr gint64 kWindow = 60 * G_USEC_PER_SEC;
  constexpr size_t kMaxReloads = 3;
  gint64 now = g_get_monotonic_time();
  std::erase_if(m_reloads, [&](gint64 t) { return now - t >= kWindow; });
  if (m_reloads.size() < kMaxReloads) {
    m_reloads.push_back(now);
    if (const char* uri = webkit_web_view_get_uri(m_widget)) m_busting->Expect(uri);
    webkit_web_view_reload(m_widget);
    return;
  }
  // A page that keeps losing its process is tried again when the limit allows.
  if (m_retry == 0) {
    auto wait = static_cast<guint>((m_reloads.front() + kWindow - now) / 1000 + 1);
    m_retry = g_timeout_add(wait, OnRetry, this);
  }
}

gboolean GtkWebView::OnRetry(gpointer self) {
  auto* view = static_cast<GtkWebView*>(self);
  view->m_retry = 0;
  view->Recover();
  return G_SOURCE_REMOVE;
}

}  // namespace zhost
