#include "GtkWebEngine.h"

#include <algorithm>

#include "AppFolders.h"
#include "GtkWebView.h"

namespace zhost {

GtkWebEngine::~GtkWebEngine() {
  if (m_settings != nullptr) g_object_unref(m_settings);
  if (m_policies != nullptr) g_object_unref(m_policies);
  if (m_context != nullptr) g_object_unref(m_context);
}

WebKitWebContext* GtkWebEngine::Context() {
  if (m_context != nullptr) return m_context;
  // The program's own folders, never another program's; without a home,
  // nothing is kept on disk at all.
  std::string cache = AppCacheFolder(), data = AppDataFolder();
  WebKitWebsiteDataManager* manager =
      cache.empty() || data.empty()
          ? webkit_website_data_manager_new_ephemeral()
          : webkit_website_data_manager_new("base-cache-directory", cache.c_str(), "base-data-directory",
                                            data.c_str(), nullptr);
  // Cookies in an SQLite file of the data folder, which the engine writes as
  // each one changes: logins outlive the program, a crash included. Cookies
  // without an expiry are never written and end with the program, as in a
  // browser. Out of the cache folder, so clearing the cache keeps logins.
  if (!webkit_website_data_manager_is_ephemeral(manager)) {
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                                 (data + "/cookies.sqlite").c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  m_context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  m_downloads.Watch(m_context);
  return m_context;
}

WebKitSettings* GtkWebEngine::Settings() {
  if (m_settings != nullptr) return m_settings;
  m_settings = webkit_settings_new();
  // Software painting: accelerated compositing costs tens of MiB per page
  // (more with software GL), while canvas and WebGL still draw without it.
  webkit_settings_set_hardware_acceleration_policy(m_settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // As an embedded browser control: windows open only at a gesture (the
  // engine's popup rule), games' sounds start without one, and there are no
  // developer tools ("Inspect Element") in the context menu.
  webkit_settings_set_javascript_can_open_windows_automatically(m_settings, FALSE);
  webkit_settings_set_media_playback_requires_user_gesture(m_settings, FALSE);
  webkit_settings_set_enable_developer_extras(m_settings, FALSE);
  return m_settings;
}

WebKitWebsitePolicies* GtkWebEngine::Policies() {
  // Without it the engine holds back sound until the page is clicked.
  if (m_policies == nullptr) {
    m_policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  }
  return m_policies;
}

std::unique_ptr<WebView> GtkWebEngine::Create(GtkSurface& surface, WebViewEvents& events) {
  return std::make_unique<GtkWebView>(*this, surface, events);
}

GtkWebView* GtkWebEngine::SameOrigin(const std::u16string& origin) const {
  if (origin.empty()) return nullptr;
  auto it = std::find_if(m_views.begin(), m_views.end(), [&](GtkWebView* v) { return v->ShowsOrigin(origin); });
  return it != m_views.end() ? *it : nullptr;
}

void GtkWebEngine::DropMemoryCache() {
  if (m_context == nullptr) return;  // no page was ever loaded
  webkit_website_data_manager_clear(webkit_web_context_get_website_data_manager(m_context),
                                    WEBKIT_WEBSITE_DATA_MEMORY_CACHE, 0, nullptr, nullptr, nullptr);
}

}  // namespace zhost
