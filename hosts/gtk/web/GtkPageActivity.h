// What the frames of one view did that the program decides on: which origins
// its frames hold, and the player's gestures in them. A script in the
// program's isolated world of every frame reports them as they happen: each
// document as it starts, before any script of the page runs, and each trusted
// press of a button or a key, before the page's own handlers see it. A page
// can neither post to that channel nor fake a trusted event.
//
// A gesture is spent by the first thing it allows (a print, an external
// open, a download), so one click never does a thing twice.
#pragma once

#include <string>

#include <webkit2/webkit2.h>

namespace zhost {

class GtkPageActivity {
 public:
  // Listens to the frames of `widget`, whose content manager is `content`.
  GtkPageActivity(WebKitWebView* widget, WebKitUserContentManager* content);
  ~GtkPageActivity();
  GtkPageActivity(const GtkPageActivity&) = delete;
  GtkPageActivity& operator=(const GtkPageActivity&) = delete;

  // The activity of a view's frames, or null for a view of no tab.
  static GtkPageActivity* Of(WebKitWebView* widget);

  // Spends the player's last gesture if it is fresh and not yet spent; with
  // `topOrigin`, only one in a frame of the top document's origin.
  bool TakeGesture(bool topOrigin);
  // Whether a frame of another origin than the top document's has started
  // since the top document did: then nobody can tell which frame asks.
  bool HasForeignFrames() const { return m_foreignFrames; }
  // Whether the top document's own load turned into the download of `uri`.
  bool TopLevelDownload(const char* uri) const;

 private:
  void Report(const std::string& kind, const std::string& origin);

  // Signal handlers, named after their signals.
  static void OnScriptMessageReceived(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);

  WebKitWebView* m_widget;
  WebKitUserContentManager* m_content;
  std::string m_topOrigin;   // of the top document, as its script reported it
  bool m_foreignFrames = false;
  gint64 m_gesture = 0;      // when the last unspent gesture came (µs), 0: none
  bool m_gestureTop = false;  // whether it came in a frame of the top document's origin
  std::string m_download;    // the address of the top document's last response
};

}  // namespace zhost
