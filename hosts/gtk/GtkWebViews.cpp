#include "GtkWebViews.h"

#include <algorithm>

#include "AppFolders.h"
#include "GtkWebView.h"

namespace zhost {

GtkWebViews::~GtkWebViews() {
  if (m_settings != nullptr) g_object_unref(m_settings);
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
  m_downloads.Watch(m_context);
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

std::unique_ptr<WebView> GtkWebViews::Create(GtkSurface& surface, WebViewEvents& events) {
  return std::make_unique<GtkWebView>(*this, surface, events);
}

GtkWebView* GtkWebViews::SameOrigin(const std::u16string& origin) const {
  if (origin.empty()) return nullptr;
  auto it = std::find_if(m_views.begin(), m_views.end(), [&](GtkWebView* v) { return v->ShowsOrigin(origin); });
  return it != m_views.end() ? *it : nullptr;
}

void GtkWebViews::DropMemoryCache() {
  if (m_context == nullptr) return;  // no page was ever loaded
  webkit_website_data_manager_clear(webkit_web_context_get_website_data_manager(m_context),
                                    WEBKIT_WEBSITE_DATA_MEMORY_CACHE, 0, nullptr, nullptr, nullptr);
}

}  // namespace zhost
