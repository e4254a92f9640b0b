// A page's alert, confirm, prompt and leave-page questions as GTK dialogs
// over the main window (transient for it), instead of WebKit's own boxes
// drawn inside the page. Separate windows, so the program's key filter
// leaves their keys alone: Escape cancels, Return takes the default.
//
// A question belongs to its tab, not to the whole program: while it is up,
// only its page takes no input; the tab's close button, the other tabs, the
// tray and the boss key go on, and the dialog shows only while its tab is
// the one in front and the window is shown. It is answered asynchronously:
// the page waits, the program's loops go on.
//
// What a hostile page could do with a question is held: the text is cut to
// a readable length before any widget sees it; the title names the origin
// only while no frame of another origin could be the one asking; a page
// that asks again within seconds of an answer is offered to be stopped until
// it loads again.
#pragma once

#include <webkit2/webkit2.h>

namespace zhost {

class GtkPageActivity;

class GtkScriptDialogs {
 public:
  // The questions of `widget`'s pages, over `owner`.
  GtkScriptDialogs(WebKitWebView* widget, GtkWindow* owner, const GtkPageActivity& activity);
  // A question still up is answered as cancelled.
  ~GtkScriptDialogs();
  GtkScriptDialogs(const GtkScriptDialogs&) = delete;
  GtkScriptDialogs& operator=(const GtkScriptDialogs&) = delete;

  // The tab was shown or hidden: so is its question.
  void Place(bool visible);

 private:
  void Show(WebKitScriptDialog* script, bool again);
  // Shows the dialog up while its tab is in front and the window is shown.
  void Update();
  // Gives the page its answer (GTK_RESPONSE_OK: the default button) and takes the dialog down.
  void Answer(gint response);

  // Signal handlers, named after their signals.
  static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* script, gpointer self);
  static void OnResponse(GtkDialog*, gint response, gpointer self);
  static void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean OnMapEvent(GtkWidget* dialog, GdkEvent*, gpointer);
  static void OnOwnerMapChanged(GtkWidget*, gpointer self);

  WebKitWebView* m_widget;
  GtkWindow* m_owner;
  const GtkPageActivity& m_activity;
  bool m_visible = true;                // the tab is the one in front
  WebKitScriptDialog* m_script = nullptr;  // the question up, if any
  GtkWidget* m_dialog = nullptr;
  GtkWidget* m_entry = nullptr;  // a prompt's text
  GtkWidget* m_stop = nullptr;   // the check box that stops the page's questions, when offered
  gint64 m_answered = 0;         // when the last question was answered (µs)
  bool m_stopped = false;        // the page's questions are answered as cancelled until it loads again
};

}  // namespace zhost
