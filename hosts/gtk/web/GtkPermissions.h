// What pages may use on WebKit, as an embedded browser control allows it:
// no permission is ever asked of the player. Notifications, location,
// camera, microphone, device lists, clipboard reads, storage access and
// whatever else a page requests are refused; pointer lock is granted, for
// games. Sound plays without a gesture (the views' autoplay policy and the
// shared settings, see GtkWebEngine).
#pragma once

#include <webkit2/webkit2.h>

namespace zhost {

class GtkPermissions {
 public:
  static void Wire(WebKitWebView* widget);

 private:
  // Signal handlers, named after their signals.
  static gboolean OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer);
};

}  // namespace zhost
