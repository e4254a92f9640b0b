// Frame busting: a frame of another origin sends the top document elsewhere
// without the player's gesture (an ad frame's fake login page then stands
// under the portal's tab title, with no address bar to tell). Refused as
// current browsers refuse it; the portal's own scripted navigations,
// redirects, links and the program's own loads go on.
//
// WebKit tells neither which frame asks for a navigation nor which frame a
// decision is for. A page's navigation carries its document's address as the
// referrer (a frame can only withhold it); one that names another origin
// than the top document's, or none while the program did not start it, is
// let through the decision and stopped once it turns out to be the top
// document's own load, before its request goes out.
#pragma once

#include <string>
#include <vector>

#include <webkit2/webkit2.h>

namespace zhost {

class GtkFrameBusting {
 public:
  explicit GtkFrameBusting(WebKitWebView* widget);
  ~GtkFrameBusting();
  GtkFrameBusting(const GtkFrameBusting&) = delete;
  GtkFrameBusting& operator=(const GtkFrameBusting&) = delete;

  // The program itself is about to load `uri` in the top document.
  void Expect(const std::string& uri);

 private:
  // Signal handlers, named after their signals.
  static gboolean OnDecidePolicy(WebKitWebView* widget, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static void OnResourceLoadStarted(WebKitWebView* widget, WebKitWebResource* resource, WebKitURIRequest* request,
                                    gpointer self);

  struct Suspect {
    std::string uri;
    gint64 when;  // µs
  };

  WebKitWebView* m_widget;
  // The program's own load on its way, and its origin: the engine may write
  // its address otherwise ("http://host" as "http://host/").
  std::string m_expected;
  std::u16string m_expectedOrigin;
  std::vector<Suspect> m_suspects;  // navigations no page of the top document's origin asked for
};

}  // namespace zhost
