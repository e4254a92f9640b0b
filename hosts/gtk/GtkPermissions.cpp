#include "GtkPermissions.h"

namespace zhost {

void GtkPermissions::Wire(WebKitWebView* widget) {
  g_signal_connect(widget, "permission-request", G_CALLBACK(OnPermissionRequest), nullptr);
  g_signal_connect(widget, "query-permission-state", G_CALLBACK(OnQueryPermissionState), nullptr);
}

gboolean GtkPermissions::OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) webkit_permission_request_allow(request);
  else webkit_permission_request_deny(request);
  return TRUE;
}

// navigator.permissions.query: what a request would get, so a page sees
// "denied" at once instead of "prompt" (a question that never comes).
gboolean GtkPermissions::OnQueryPermissionState(WebKitWebView*, WebKitPermissionStateQuery* query, gpointer) {
  webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_DENIED);
  return TRUE;
}

}  // namespace zhost
