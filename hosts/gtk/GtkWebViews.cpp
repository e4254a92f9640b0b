#include "GtkWebViews.h"

#include <vector>

#include "AppFolders.h"
#include "GtkScriptBridge.h"
#include "GtkSurface.h"
#include "UrlOrigin.h"
#include "host/Text.h"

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

GtkWebViews::GtkWebViews() = default;

GtkWebViews::~GtkWebViews() {
  while (!m_views.empty()) Destroy(m_views.begin()->first);
  if (m_context != nullptr) g_object_unref(m_context);
}

WebKitWebContext* GtkWebViews::Context() {
  if (m_context != nullptr) return m_context;
  // The program's own folders, never another program's; without a home,
  // nothing is kept on disk at all.
  std::string cache = AppCacheFolder(), data = AppDataFolder();
  WebKitWebsiteDataManager* manager =
      cache.empty() || data.empty()
          ? webkit_website_data_manager_new_ephemeral()
          : webkit_website_data_manager_new("base-cache-directory", cache.c_str(), "base-data-directory",
                                            data.c_str(), nullptr);
  m_context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  return m_context;
}

WebKitSettings* GtkWebViews::Settings() {
  if (m_settings != nullptr) return m_settings;
  m_settings = webkit_settings_new();
  // Software painting: accelerated compositing costs tens of MiB per page
  // (more with software GL), while canvas and WebGL still draw without it.
  webkit_settings_set_hardware_acceleration_policy(m_settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return m_settings;
}

void GtkWebViews::Create(HWND browser, GtkSurface& surface) {
  Destroy(browser);
  auto view = std::make_unique<View>();
  view->owner = this;
  view->browser = browser;
  view->surface = &surface;
  m_views[browser] = std::move(view);
}

GtkWebViews::View* GtkWebViews::SameOrigin(const std::u16string& origin) const {
  if (origin.empty()) return nullptr;
  for (const auto& [browser, view] : m_views) {
    if (view->widget == nullptr || view->origin != origin) continue;
    // Only while it still shows that origin: it may have gone elsewhere since.
    const char* uri = webkit_web_view_get_uri(view->widget);
    if (uri == nullptr || UrlOrigin(Utf16(uri)) == origin) return view.get();
  }
  return nullptr;
}

void GtkWebViews::Realize(View& view, const std::u16string& url) {
  if (view.widget != nullptr) return;
  // One content manager per view: its script messages then name their view.
  view.content = webkit_user_content_manager_new();
  WebKitUserScript* script =
      webkit_user_script_new_for_world(kFrameScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, GtkScriptBridge::kWorld, nullptr,
                                       nullptr);
  webkit_user_content_manager_add_script(view.content, script);
  webkit_user_script_unref(script);
  GtkScriptBridge::Install(view.content);
  // Tabs of one origin share a web process; a tab of another origin gets one
  // of its own (WebKit would keep even another site in a related view's
  // process), so the portal's pages stay apart from everyone else's.
  view.origin = UrlOrigin(url);
  View* related = SameOrigin(view.origin);
  view.widget = WEBKIT_WEB_VIEW(
      related != nullptr ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related->widget, "user-content-manager",
                                        view.content, "settings", Settings(), nullptr)
                         : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", Context(), "user-content-manager",
                                        view.content, "settings", Settings(), nullptr));
  g_object_ref_sink(view.widget);
  Wire(view);
  webkit_user_content_manager_register_script_message_handler_in_world(view.content, kFrameChannel,
                                                                      GtkScriptBridge::kWorld);
  view.surface->AddChild(GTK_WIDGET(view.widget), view.browser);
  view.surface->PlaceChild(GTK_WIDGET(view.widget), view.rect, view.visible);
}

void GtkWebViews::Wire(View& view) {
  g_signal_connect(view.widget, "load-changed", G_CALLBACK(OnLoadChanged), &view);
  g_signal_connect(view.widget, "focus-in-event", G_CALLBACK(OnFocusInEvent), &view);
  g_signal_connect(view.widget, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), &view);
  g_signal_connect(view.content, "script-message-received::zimbrelFrame", G_CALLBACK(OnScriptMessageReceived),
                   &view);
  g_signal_connect(view.content, GtkScriptBridge::kMessageSignal, G_CALLBACK(OnBridgeMessageReceived), &view);
}

void GtkWebViews::Destroy(HWND browser) {
  auto it = m_views.find(browser);
  if (it == m_views.end()) return;
  std::unique_ptr<View> view = std::move(it->second);
  m_views.erase(it);
  if (view->retry != 0) g_source_remove(view->retry);
  if (view->widget == nullptr) return;  // never navigated
  g_signal_handlers_disconnect_by_data(view->widget, view.get());
  g_signal_handlers_disconnect_by_data(view->content, view.get());
  webkit_user_content_manager_unregister_script_message_handler_in_world(view->content, kFrameChannel,
                                                                        GtkScriptBridge::kWorld);
  GtkScriptBridge::Uninstall(view->content);
  view->surface->RemoveChild(GTK_WIDGET(view->widget));
  gtk_widget_destroy(GTK_WIDGET(view->widget));
  g_object_unref(view->widget);
  g_object_unref(view->content);
}

void GtkWebViews::DestroyOn(const GtkSurface& surface) {
  std::vector<HWND> doomed;
  for (const auto& [browser, view] : m_views)
    if (view->surface == &surface) doomed.push_back(browser);
  for (HWND browser : doomed) Destroy(browser);
}

void GtkWebViews::Place(HWND browser, const RECT& rc, bool visible) {
  auto it = m_views.find(browser);
  if (it == m_views.end()) return;
  View& view = *it->second;
  view.rect = rc;
  view.visible = visible;
  if (view.widget != nullptr) view.surface->PlaceChild(GTK_WIDGET(view.widget), rc, visible);
}

void GtkWebViews::Navigate(HWND browser, const std::u16string& url) {
  auto it = m_views.find(browser);
  if (it == m_views.end()) return;
  Realize(*it->second, url);
  webkit_web_view_load_uri(it->second->widget, Utf8(url).c_str());
}

std::u16string GtkWebViews::DocumentUrl(HWND browser) const {
  auto it = m_views.find(browser);
  if (it == m_views.end() || it->second->widget == nullptr) return u"";
  const char* uri = webkit_web_view_get_uri(it->second->widget);
  return uri != nullptr ? Utf16(uri) : u"";
}

void GtkWebViews::CallFunction(HWND browser, const std::u16string& name, const std::vector<PageValue>& args) {
  auto it = m_views.find(browser);
  if (it != m_views.end() && it->second->widget != nullptr)
    GtkScriptBridge::CallFunction(it->second->widget, name, args);
}

void GtkWebViews::DropMemoryCache() {
  if (m_context == nullptr) return;  // no page was ever loaded
  webkit_website_data_manager_clear(webkit_web_context_get_website_data_manager(m_context),
                                    WEBKIT_WEBSITE_DATA_MEMORY_CACHE, 0, nullptr, nullptr, nullptr);
}

void GtkWebViews::OnLoadChanged(WebKitWebView* widget, WebKitLoadEvent event, gpointer data) {
  auto* view = static_cast<View*>(data);
  if (event != WEBKIT_LOAD_FINISHED || view->owner->m_sink == nullptr) return;
  view->owner->m_sink->OnDocumentComplete(view->browser, true, Utf16(webkit_web_view_get_uri(widget)));
}

void GtkWebViews::OnScriptMessageReceived(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* view = static_cast<View*>(data);
  if (view->owner->m_sink == nullptr) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (value == nullptr || !jsc_value_is_string(value)) return;
  gchar* url = jsc_value_to_string(value);
  view->owner->m_sink->OnDocumentComplete(view->browser, false, Utf16(url));
  g_free(url);
}

void GtkWebViews::OnBridgeMessageReceived(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* view = static_cast<View*>(data);
  GtkScriptBridge::Deliver(view->owner->m_sink, view->browser, result);
}

gboolean GtkWebViews::OnFocusInEvent(GtkWidget*, GdkEventFocus*, gpointer data) {
  auto* view = static_cast<View*>(data);
  if (view->owner->m_sink != nullptr) view->owner->m_sink->OnBrowserFocused(view->browser);
  return FALSE;
}

void GtkWebViews::OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  // A lost web process (seen now and then with software GL) leaves a blank
  // tab; loading the page again brings it back.
  if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) Recover(*static_cast<View*>(data));
}

void GtkWebViews::Recover(View& view) {
  constexpr gint64 kWindow = 60 * G_USEC_PER_SEC;
  constexpr size_t kMaxReloads = 3;
  gint64 now = g_get_monotonic_time();
  std::erase_if(view.reloads, [&](gint64 t) { return now - t >= kWindow; });
  if (view.reloads.size() < kMaxReloads) {
    view.reloads.push_back(now);
    webkit_web_view_reload(view.widget);
    return;
  }
  // A page that keeps losing its process is tried again when the limit allows.
  if (view.retry == 0) {
    auto wait = static_cast<guint>((view.reloads.front() + kWindow - now) / 1000 + 1);
    view.retry = g_timeout_add(wait, OnRetry, &view);
  }
}

gboolean GtkWebViews::OnRetry(gpointer data) {
  auto* view = static_cast<View*>(data);
  view->retry = 0;
  Recover(*view);
  return G_SOURCE_REMOVE;
}

}  // namespace zhost
