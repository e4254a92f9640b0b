/*
 * Stops loads of the top document that seem to come from a page of another origin. The two
 * handlers work in sequence: OnDecidePolicy blocks nothing itself but notes doubtful navigations
 * in m_suspects, and OnResourceLoadStarted stops a main resource whose address is noted there.
 * Expect has to come before the program's own load, because the first navigation that matches it
 * uses it up.
 */
#include "GtkFrameBusting.h"

#include <algorithm>

#include "UrlOrigin.h"
#include "host/Text.h"

namespace zhost {

namespace {

constexpr size_t kMaxSuspects = 16;
// In microseconds, like the monotonic clock. Frame navigations are noted too and may never become
// a main load, so their entries have to run out.
constexpr gint64 kSuspectLife = 10 * G_USEC_PER_SEC;

// Empty for a null address. Callers rule out an empty origin before comparing, so two unknown
// origins never count as equal.
std::u16string OriginOf(const char* uri) { return uri != nullptr ? UrlOrigin(Utf16(uri)) : u""; }

}  // namespace

GtkFrameBusting::GtkFrameBusting(WebKitWebView* widget) : m_widget(widget) {
  g_signal_connect(m_widget, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(m_widget, "resource-load-started", G_CALLBACK(OnResourceLoadStarted), this);
}

GtkFrameBusting::~GtkFrameBusting() { g_signal_handlers_disconnect_by_data(m_widget, this); }

void GtkFrameBusting::Expect(const std::string& uri) {
  // Only one load is awaited: a second call replaces the first.
  m_expected = uri;
  m_expectedOrigin = OriginOf(uri.c_str());
}

gboolean GtkFrameBusting::OnDecidePolicy(WebKitWebView* widget, WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type, gpointer self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* busting = static_cast<GtkFrameBusting*>(self);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  if (uri == nullptr) return FALSE;
  // The latest decision about an address counts: an old entry must not stop a navigation that is
  // let go below.
  std::erase_if(busting->m_suspects, [&](const Suspect& s) { return s.uri == uri; });
  WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
  // The player asked, or the engine moves through the history or a redirect.
  if (webkit_navigation_action_is_user_gesture(action) || webkit_navigation_action_is_redirect(action) ||
      kind == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD || kind == WEBKIT_NAVIGATION_TYPE_RELOAD)
    return FALSE;
  if (busting->m_expected == uri ||
      (!busting->m_expectedOrigin.empty() && busting->m_expectedOrigin == OriginOf(uri))) {
    // Good for one navigation; a later one to the same origin is judged by its own referrer.
    busting->m_expected.clear();
    busting->m_expectedOrigin.clear();
    return FALSE;
  }
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* referrer = headers != nullptr ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  std::u16string top = OriginOf(webkit_web_view_get_uri(widget));
  // A view without an address has an empty top origin, which no referrer can match.
  if (referrer != nullptr && !top.empty() && OriginOf(referrer) == top) return FALSE;
  // Entries are appended in order of time, so the first is the oldest and makes room for a
  // seventeenth.
  if (busting->m_suspects.size() == kMaxSuspects) busting->m_suspects.erase(busting->m_suspects.begin());
  busting->m_suspects.push_back({uri, g_get_monotonic_time()});
  return FALSE;
}

void GtkFrameBusting::OnResourceLoadStarted(WebKitWebView* widget, WebKitWebResource* resource,
                                            WebKitURIRequest* request, gpointer self) {
  // Only the top document's own load: before its request goes out.
  if (resource != webkit_web_view_get_main_resource(widget)) return;
  auto* busting = static_cast<GtkFrameBusting*>(self);
  const char* uri = webkit_uri_request_get_uri(request);
  gint64 now = g_get_monotonic_time();
  std::erase_if(busting->m_suspects, [&](const Suspect& s) { return now - s.when > kSuspectLife; });
  auto it = std::find_if(busting->m_suspects.begin(), busting->m_suspects.end(),
                         [&](const Suspect& s) { return uri != nullptr && s.uri == uri; });
  if (it == busting->m_suspects.end()) return;
  // An entry stops one load; the next attempt goes through OnDecidePolicy again.
  busting->m_suspects.erase(it);
  // A page of another origin asked for it: the document shown stays.
  webkit_web_view_stop_loading(widget);
}

}  // namespace zhost
