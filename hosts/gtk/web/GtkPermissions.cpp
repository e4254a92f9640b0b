#include "GtkPermissions.h"

namespace zhost {

void GtkPermissions::Wire(WebKitWebView* widget) {
  g_signal_connect(widget, "permission-request", G_CALLBACK(OnPermissionRequest), nullptr);
}

// The engine's default handler answers much the same; said here, so that
// it stays so whatever the engine's next default.
gboolean GtkPermissions::OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) webkit_permission_request_allow(request);
  else webkit_permission_request_deny(request);
  return TRUE;
}

}  // namespace zhost
