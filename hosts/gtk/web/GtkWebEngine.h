// What the program's web views share: one web context whose cache and data
// live in the program's own folders, one set of settings, and the list of
// live views, so that views starting on the same origin share a web process.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/Host.h"

#include "GtkDownloads.h"

#include <webkit2/webkit2.h>

namespace zhost {

class GtkSurface;
class GtkWebView;

class GtkWebEngine {
 public:
  GtkWebEngine() = default;
  ~GtkWebEngine();
  GtkWebEngine(const GtkWebEngine&) = delete;
  GtkWebEngine& operator=(const GtkWebEngine&) = delete;

  // A view over `surface`, made real at its first navigation.
  std::unique_ptr<WebView> Create(GtkSurface& surface, WebViewEvents& events);
  // Forgets what the engine keeps in memory, so pages load from the network again.
  void DropMemoryCache();
  // Where pages' new windows go (GtkNewWindows); set once by the host.
  void SetShell(Shell& shell) { m_shell = &shell; }

 private:
  friend class GtkWebView;
  WebKitWebContext* Context();
  WebKitSettings* Settings();
  WebKitWebsitePolicies* Policies();
  // A live view that started on `origin` and still shows it, or null.
  GtkWebView* SameOrigin(const std::u16string& origin) const;

  WebKitWebContext* m_context = nullptr;
  WebKitSettings* m_settings = nullptr;
  WebKitWebsitePolicies* m_policies = nullptr;
  Shell* m_shell = nullptr;
  std::vector<GtkWebView*> m_views;  // each view adds and removes itself
  GtkDownloads m_downloads;          // of m_context; they outlive the views that started them
};

}  // namespace zhost
