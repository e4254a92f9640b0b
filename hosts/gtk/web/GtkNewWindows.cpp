#include "GtkNewWindows.h"

#include <algorithm>
#include <iterator>

#include "GtkPageActivity.h"
#include "host/Text.h"

namespace zhost {

GtkNewWindows::GtkNewWindows(WebKitWebView* widget, Shell& shell, GtkPageActivity& activity)
    : m_widget(widget), m_shell(shell), m_activity(activity) {
  g_signal_connect(widget, "create", G_CALLBACK(OnCreate), this);
  g_signal_connect(widget, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(widget, "context-menu", G_CALLBACK(OnContextMenu), this);
}

GtkNewWindows::~GtkNewWindows() { g_signal_handlers_disconnect_by_data(m_widget, this); }

void GtkNewWindows::Hand(WebKitNavigationAction* action) {
  // Only at the player's gesture: the engine's popup rule already stops
  // window.open without one, this stops links and forms that a script
  // clicks or submits by itself. The engine lets one click open any number
  // of windows; the program, one.
  if (!webkit_navigation_action_is_user_gesture(action)) return;
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  // A form's posted data cannot go along: the browser would ask for
  // another page than the one the form meant.
  const char* method = webkit_uri_request_get_http_method(request);
  if (method != nullptr && g_ascii_strcasecmp(method, "GET") != 0) return;
  if (!m_activity.TakeGesture(false)) return;
  // OpenExternal refuses what is not http or https.
  m_shell.OpenExternal(Utf16(webkit_uri_request_get_uri(request)));
}

// window.open (and anything else that asks the engine for a new view): no
// view of ours is made.
GtkWidget* GtkNewWindows::OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
  static_cast<GtkNewWindows*>(self)->Hand(action);
  return nullptr;
}

// A link or form aimed at a new window comes here first; ignored, it never
// reaches "create", so its address opens once.
gboolean GtkNewWindows::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                       gpointer self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  static_cast<GtkNewWindows*>(self)->Hand(
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean GtkNewWindows::OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                                      gpointer self) {
  ReplaceNewWindowEntries(menu, hit, static_cast<GtkNewWindows*>(self)->m_shell);
  return FALSE;  // the engine shows the menu
}

void GtkNewWindows::ReplaceNewWindowEntries(WebKitContextMenu* menu, WebKitHitTestResult* hit, Shell& shell) {
  using Address = const char* (*)(WebKitHitTestResult*);
  struct Entry {
    WebKitContextMenuAction action;
    Address address;  // null: no address is known (a frame's), the entry goes
    const char* label;
  };
  constexpr Address kLink = webkit_hit_test_result_get_link_uri, kImage = webkit_hit_test_result_get_image_uri,
                    kMedia = webkit_hit_test_result_get_media_uri;
  static const Entry kEntries[] = {
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, kLink, "在浏览器中打开链接"},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW, kImage, "在浏览器中打开图片"},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW, kMedia, "在浏览器中打开视频"},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW, kMedia, "在浏览器中打开音频"},
      {WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW, nullptr, nullptr},
  };
  for (guint position = 0; position < webkit_context_menu_get_n_items(menu);) {
    WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, position);
    WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    const Entry* entry = std::find_if(std::begin(kEntries), std::end(kEntries),
                                      [&](const Entry& e) { return e.action == action; });
    if (entry == std::end(kEntries)) {
      ++position;
      continue;
    }
    webkit_context_menu_remove(menu, item);
    const char* address = entry->address != nullptr ? entry->address(hit) : nullptr;
    if (address == nullptr) continue;
    GSimpleAction* open = g_simple_action_new("open-in-browser", G_VARIANT_TYPE_STRING);
    g_signal_connect(open, "activate", G_CALLBACK(OnActivate), &shell);
    webkit_context_menu_insert(
        menu, webkit_context_menu_item_new_from_gaction(G_ACTION(open), entry->label, g_variant_new_string(address)),
        static_cast<gint>(position++));
    g_object_unref(open);
  }
}

// The player chose the entry: that is the gesture.
void GtkNewWindows::OnActivate(GSimpleAction*, GVariant* address, gpointer shell) {
  static_cast<Shell*>(shell)->OpenExternal(Utf16(g_variant_get_string(address, nullptr)));
}

}  // namespace zhost
