// New windows that pages ask for, on WebKit: the address goes to the
// desktop's default browser, as an embedded browser control hands new
// windows on when its program takes none. A link or form aimed at a new
// window, window.open and the context menu's "open in new window" all end
// here; the program never opens a tab or a window of its own for a page.
// One open per gesture of the player: the first one spends it.
#pragma once

#include "host/Host.h"

#include <webkit2/webkit2.h>

namespace zhost {

class GtkPageActivity;

class GtkNewWindows {
 public:
  // Takes over `widget`'s new windows; `shell` outlives every view.
  GtkNewWindows(WebKitWebView* widget, Shell& shell, GtkPageActivity& activity);
  ~GtkNewWindows();
  GtkNewWindows(const GtkNewWindows&) = delete;
  GtkNewWindows& operator=(const GtkNewWindows&) = delete;

 private:
  // Hands the action's address to the desktop, if the player asked for it.
  void Hand(WebKitNavigationAction* action);
  // The context menu's "open ... in new window" entries: the engine's come
  // without a gesture, so they are replaced by entries that open the address.
  static void ReplaceNewWindowEntries(WebKitContextMenu* menu, WebKitHitTestResult* hit, Shell& shell);

  // Signal handlers, named after their signals.
  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);
  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                                gpointer self);
  static void OnActivate(GSimpleAction*, GVariant* address, gpointer shell);

  WebKitWebView* m_widget;
  Shell& m_shell;
  GtkPageActivity& m_activity;
};

}  // namespace zhost
