// The program's own page in a view whose top-level load failed: what could
// not be reached, why, and a button that loads the address again; when the
// desktop reports that the network came back, the view tries again by itself,
// once per failure. It names and retries the address that was opened, not
// where redirects led. The page is no site's document: while it (or the failed
// load before it) is what the view holds, the view reports no completed
// document and the script bridge neither hands it objects nor takes its calls.
#pragma once

#include <string>

#include "FailurePage.h"

#include <webkit2/webkit2.h>

namespace zhost {

class GtkFrameBusting;

class GtkFailurePage {
 public:
  GtkFailurePage() = default;
  ~GtkFailurePage();
  GtkFailurePage(const GtkFailurePage&) = delete;
  GtkFailurePage& operator=(const GtkFailurePage&) = delete;

  // Connects to the view; before the view's own handlers, so that a load
  // event is sorted out here before the view reports it. `busting` is told
  // of this page's own loads.
  void Attach(WebKitWebView* widget, GtkFrameBusting& busting);
  // Shows the page at once for an address on a port the engine refuses
  // without a word; false for any other address.
  bool ShowIfBlocked(const std::string& uri);
  // Whether the view holds a failed load or this page rather than a document.
  bool Shows() const { return m_state != State::None; }
  // The address that failed (while Shows()).
  const std::u16string& Address() const { return m_address; }
  // The view is sent elsewhere: whatever it showed here is over.
  void Forget();

 private:
  enum class State {
    None,    // the view holds a site's document
    Failed,  // the load failed; this page is on its way
    Shown,   // this page is loading or showing
  };

  void Show(const char* uri, LoadFailure why);
  void Retry();
  void Watch(bool on);

  // Signal handlers, named after their signals.
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* uri, GError* error, gpointer self);
  static gboolean OnLoadFailedWithTlsErrors(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags,
                                            gpointer self);
  static void OnLoadChanged(WebKitWebView* widget, WebKitLoadEvent event, gpointer self);
  static void OnResourceLoadStarted(WebKitWebView* widget, WebKitWebResource* resource, WebKitURIRequest* request,
                                    gpointer self);
  static void OnNetworkChanged(GNetworkMonitor*, gboolean available, gpointer self);

  WebKitWebView* m_widget = nullptr;  // a reference of its own
  GtkFrameBusting* m_busting = nullptr;
  std::string m_opened;  // the address the top document's load asked for, before any redirect
  State m_state = State::None;
  std::u16string m_address;
  bool m_offline = false;  // the desktop had no network at or since the failure
  bool m_retried = false;  // the view tried again by itself after this failure
  gulong m_network = 0;    // handler of the monitor's network-changed, while a failure shows
};

}  // namespace zhost
