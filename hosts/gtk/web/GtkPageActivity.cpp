#include "GtkPageActivity.h"

#include "GtkScriptBridge.h"

namespace zhost {

namespace {

constexpr const char* kChannel = "zimbrelActivity";
constexpr const char* kDataKey = "zimbrel-page-activity";
// How long a gesture allows what it allows, as browsers keep a click's activation.
constexpr gint64 kGestureLife = 1 * G_USEC_PER_SEC;

// At the start of every document, in the program's isolated world. Capturing
// listeners on the window see an event before any of the page's.
constexpr const char* kActivityScript = R"JS((function () {
  var channel = window.webkit.messageHandlers.zimbrelActivity;
  var origin = String(self.origin);
  channel.postMessage((window.top === window ? 'top ' : 'frame ') + origin);
  function gesture(event) {
    if (event.isTrusted && !event.repeat) channel.postMessage('gesture ' + origin);
  }
  window.addEventListener('pointerdown', gesture, true);
  window.addEventListener('keydown', gesture, true);
})();)JS";

}  // namespace

GtkPageActivity::GtkPageActivity(WebKitWebView* widget, WebKitUserContentManager* content)
    : m_widget(widget), m_content(content) {
  GtkScriptBridge::AddScript(m_content, kActivityScript, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
  webkit_user_content_manager_register_script_message_handler_in_world(m_content, kChannel, GtkScriptBridge::kWorld);
  g_signal_connect(m_content, "script-message-received::zimbrelActivity", G_CALLBACK(OnScriptMessageReceived), this);
  g_signal_connect(m_widget, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_object_set_data(G_OBJECT(m_widget), kDataKey, this);
}

GtkPageActivity::~GtkPageActivity() {
  g_object_set_data(G_OBJECT(m_widget), kDataKey, nullptr);
  g_signal_handlers_disconnect_by_data(m_widget, this);
  g_signal_handlers_disconnect_by_data(m_content, this);
  webkit_user_content_manager_unregister_script_message_handler_in_world(m_content, kChannel,
                                                                        GtkScriptBridge::kWorld);
}

GtkPageActivity* GtkPageActivity::Of(WebKitWebView* widget) {
  return widget != nullptr ? static_cast<GtkPageActivity*>(g_object_get_data(G_OBJECT(widget), kDataKey)) : nullptr;
}

bool GtkPageActivity::TakeGesture(bool topOrigin) {
  if (m_gesture == 0 || g_get_monotonic_time() - m_gesture > kGestureLife) return false;
  if (topOrigin && !m_gestureTop) return false;
  m_gesture = 0;
  return true;
}

bool GtkPageActivity::TopLevelDownload(const char* uri) const { return uri != nullptr && m_download == uri; }

void GtkPageActivity::Report(const std::string& kind, const std::string& origin) {
  if (kind == "top") {
    // A new top document: its frames are still to come.
    m_topOrigin = origin;
    m_foreignFrames = false;
  } else if (kind == "frame") {
    // An opaque origin ("null") is nobody's: foreign too.
    if (origin != m_topOrigin || origin == "null") m_foreignFrames = true;
  } else if (kind == "gesture") {
    m_gesture = g_get_monotonic_time();
    m_gestureTop = origin == m_topOrigin && origin != "null";
  }
}

void GtkPageActivity::OnScriptMessageReceived(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                              gpointer self) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (value == nullptr || !jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  std::string message = text;
  g_free(text);
  size_t space = message.find(' ');
  if (space == std::string::npos) return;
  static_cast<GtkPageActivity*>(self)->Report(message.substr(0, space), message.substr(space + 1));
}

gboolean GtkPageActivity::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type, gpointer self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  // Whether the engine shows it or makes it a download, the download-started
  // signal tells.
  if (webkit_response_policy_decision_is_main_frame_main_resource(response)) {
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    static_cast<GtkPageActivity*>(self)->m_download = uri != nullptr ? uri : "";
  }
  return FALSE;  // the engine's own decision
}

}  // namespace zhost
