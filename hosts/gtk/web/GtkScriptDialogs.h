// A page's alert, confirm, prompt and leave-page questions as GTK dialogs of
// the main window (transient for it and modal to it), instead of WebKit's
// own boxes drawn inside the page. Separate windows, so the program's key
// filter leaves their keys alone: Escape cancels, Return takes the default.
// They are answered asynchronously: the page waits, the program's loops
// (nested ones included) go on.
#pragma once

#include <webkit2/webkit2.h>

namespace zhost {

class GtkScriptDialogs {
 public:
  // The questions of `widget`'s pages, owned by `owner`.
  GtkScriptDialogs(WebKitWebView* widget, GtkWindow* owner);
  // A question still up is answered as cancelled.
  ~GtkScriptDialogs();
  GtkScriptDialogs(const GtkScriptDialogs&) = delete;
  GtkScriptDialogs& operator=(const GtkScriptDialogs&) = delete;

 private:
  void Show(WebKitScriptDialog* script);
  // Gives the page its answer (GTK_RESPONSE_OK: the default button) and takes the dialog down.
  void Answer(gint response);

  // Signal handlers, named after their signals.
  static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* script, gpointer self);
  static void OnResponse(GtkDialog*, gint response, gpointer self);
  static void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);

  WebKitWebView* m_widget;
  GtkWindow* m_owner;
  WebKitScriptDialog* m_script = nullptr;  // the question up, if any
  GtkWidget* m_dialog = nullptr;
  GtkWidget* m_entry = nullptr;  // a prompt's text
};

}  // namespace zhost
