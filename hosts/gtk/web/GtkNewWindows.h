// New windows that pages ask for, on WebKit: the address goes to the
// desktop's default browser, as an embedded browser control hands new
// windows on when its program takes none. A link or form aimed at a new
// window, window.open and the context menu's "open in new window" all end
// here; the program never opens a tab or a window of its own for a page.
#pragma once

#include "host/Host.h"

#include <webkit2/webkit2.h>

namespace zhost {

class GtkNewWindows {
 public:
  // Takes over `widget`'s new windows; `shell` outlives every view.
  static void Wire(WebKitWebView* widget, Shell& shell);

 private:
  // Hands the action's address to the desktop, if the player asked for it.
  static void Hand(WebKitNavigationAction* action, Shell& shell);
  // The context menu's "open ... in new window" entries: the engine's come
  // without a gesture, so they are replaced by entries that open the address.
  static void ReplaceNewWindowEntries(WebKitContextMenu* menu, WebKitHitTestResult* hit, Shell& shell);

  // Signal handlers, named after their signals.
  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer shell);
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer shell);
  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                                gpointer shell);
  static void OnActivate(GSimpleAction*, GVariant* address, gpointer shell);
};

}  // namespace zhost
