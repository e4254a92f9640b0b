#include "GtkFailurePage.h"

#include "GtkFrameBusting.h"
#include "host/Text.h"

namespace zhost {

namespace {

// Loads that stop without failing: cancelled or replaced by another
// navigation, turned into a download, or handed to a media player.
bool IsFailure(const GError* error) {
  if (error->domain == WEBKIT_NETWORK_ERROR) return error->code != WEBKIT_NETWORK_ERROR_CANCELLED;
  if (error->domain == WEBKIT_POLICY_ERROR)
    return error->code != WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE;
  if (error->domain == WEBKIT_PLUGIN_ERROR) return error->code != WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD;
  if (error->domain == WEBKIT_DOWNLOAD_ERROR) return false;
  return !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

LoadFailure ReasonOf(const GError* error) {
  if (error->domain == G_TLS_ERROR) return LoadFailure::Untrusted;
  // The server answered: the network is there, whatever the desktop says.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED)) return LoadFailure::Refused;
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE) ||
      g_error_matches(error, G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE) ||
      !g_network_monitor_get_network_available(g_network_monitor_get_default()))
    return LoadFailure::NoNetwork;
  if (error->domain == G_RESOLVER_ERROR) return LoadFailure::NotFound;
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return LoadFailure::TimedOut;
  return LoadFailure::Other;
}

}  // namespace

GtkFailurePage::~GtkFailurePage() {
  Watch(false);
  if (m_widget == nullptr) return;
  g_signal_handlers_disconnect_by_data(m_widget, this);
  g_object_unref(m_widget);
}

void GtkFailurePage::Attach(WebKitWebView* widget, GtkFrameBusting& busting) {
  m_widget = WEBKIT_WEB_VIEW(g_object_ref(widget));
  m_busting = &busting;
  g_signal_connect(widget, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(widget, "resource-load-started", G_CALLBACK(OnResourceLoadStarted), this);
  g_signal_connect(widget, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(widget, "load-failed-with-tls-errors", G_CALLBACK(OnLoadFailedWithTlsErrors), this);
}

void GtkFailurePage::Forget() {
  m_state = State::None;
  Watch(false);
}

bool GtkFailurePage::ShowIfBlocked(const std::string& uri) {
  GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  bool blocked = parsed != nullptr && g_uri_get_port(parsed) != -1 && BlockedPort(g_uri_get_port(parsed));
  if (parsed != nullptr) g_uri_unref(parsed);
  if (blocked) Show(uri.c_str(), LoadFailure::BlockedPort);
  return blocked;
}

void GtkFailurePage::Show(const char* uri, LoadFailure why) {
  m_address = Utf16(uri);
  m_state = State::Failed;
  m_retried = false;
  m_offline = !g_network_monitor_get_network_available(g_network_monitor_get_default());
  Watch(true);
  std::string html = FailurePageHtml(m_address, why);
  // No base address: the page's origin is opaque, never the failed site's,
  // so it reaches none of that site's data. The view still names the failed
  // address, which the "重试" link loads.
  m_busting->Expect(uri);
  webkit_web_view_load_alternate_html(m_widget, html.c_str(), uri, nullptr);
}

void GtkFailurePage::Retry() {
  std::string address = Utf8(m_address);
  Forget();
  m_busting->Expect(address);
  webkit_web_view_load_uri(m_widget, address.c_str());
}

void GtkFailurePage::Watch(bool on) {
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  if (on && m_network == 0) {
    m_network = g_signal_connect(monitor, "network-changed", G_CALLBACK(OnNetworkChanged), this);
  } else if (!on && m_network != 0) {
    g_signal_handler_disconnect(monitor, m_network);
    m_network = 0;
  }
}

gboolean GtkFailurePage::OnLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* uri, GError* error,
                                      gpointer self) {
  auto* page = static_cast<GtkFailurePage*>(self);
  // Only the top-level document's loads come here. One that failed after its
  // document was committed keeps what it has shown, and a load that only
  // stopped shows nothing: never the engine's own bare error text (it named
  // a cancelled socket "Operation was cancelled" over the program's page).
  if (event == WEBKIT_LOAD_COMMITTED || !IsFailure(error)) return TRUE;
  // This page's own load failing: no page about that, and no loop.
  if (page->m_state == State::Shown) return TRUE;
  // The address the player (or a page) opened, which a retry asks for again.
  page->Show(!page->m_opened.empty() ? page->m_opened.c_str() : uri, ReasonOf(error));
  return TRUE;
}

gboolean GtkFailurePage::OnLoadFailedWithTlsErrors(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags,
                                                   gpointer self) {
  // Refused for good: no exception is ever made for the certificate.
  auto* page = static_cast<GtkFailurePage*>(self);
  page->Show(!page->m_opened.empty() ? page->m_opened.c_str() : uri, LoadFailure::Untrusted);
  return TRUE;
}

void GtkFailurePage::OnLoadChanged(WebKitWebView* widget, WebKitLoadEvent event, gpointer self) {
  auto* page = static_cast<GtkFailurePage*>(self);
  if (event != WEBKIT_LOAD_STARTED) return;
  const char* uri = webkit_web_view_get_uri(widget);
  // The view names the failed address while this page loads; any other
  // load that starts is a navigation away from it.
  if (page->m_state == State::Failed && uri != nullptr && Utf16(uri) == page->m_address)
    page->m_state = State::Shown;
  else
    page->Forget();
}

void GtkFailurePage::OnResourceLoadStarted(WebKitWebView* widget, WebKitWebResource* resource,
                                           WebKitURIRequest* request, gpointer self) {
  // The top document's request as it was first made: redirects come later.
  if (resource != webkit_web_view_get_main_resource(widget)) return;
  const char* uri = webkit_uri_request_get_uri(request);
  static_cast<GtkFailurePage*>(self)->m_opened = uri != nullptr ? uri : "";
}

void GtkFailurePage::OnNetworkChanged(GNetworkMonitor*, gboolean available, gpointer self) {
  auto* page = static_cast<GtkFailurePage*>(self);
  if (!available) {
    page->m_offline = true;
  } else if (page->m_offline && !page->m_retried && page->m_state == State::Shown) {
    page->m_retried = true;
    page->Retry();
  }
}

}  // namespace zhost
