// The find bar of one tab: a small GTK strip laid over the top right of its
// page (entry, previous, next, match count, close) that searches the page
// with WebKit's find controller, ignoring case and wrapping around.
//
// It is a child of the surface reported as the tab's own: keys typed into it
// go through the program's key filter first, like the page's (Return never
// reaches the entry, Escape stays the boss key).
#pragma once

#include <string>

#include "host/Host.h"

#include <webkit2/webkit2.h>

namespace zhost {

class GtkPageKeys;
class GtkSurface;

class GtkFindBar {
 public:
  GtkFindBar(GtkSurface& surface, WebKitWebView* view, WebViewEvents& events, GtkPageKeys& keys);
  ~GtkFindBar();
  GtkFindBar(const GtkFindBar&) = delete;
  GtkFindBar& operator=(const GtkFindBar&) = delete;

  // Shows the bar and puts the keyboard focus into its entry, text selected.
  void Open();
  // The next (or previous) match of the text; opens the bar when it has none.
  void Step(bool forward);
  // Follows its tab's view: its top right corner, shown while the tab is.
  void Place(const Rect& viewRect, bool viewVisible);
  // The page changed under the bar: its matches are counted anew.
  void Refresh();

 private:
  void Close();
  void Search();
  void Show(bool shown);
  void SetCount(const std::string& text);

  // Signal handlers, named after their signals.
  static void OnChanged(GtkEditable*, gpointer self);
  static void OnActivate(GtkEntry*, gpointer self);
  static void OnClicked(GtkButton* button, gpointer self);
  static gboolean OnFocusInEvent(GtkWidget*, GdkEventFocus*, gpointer self);
  static void OnFoundText(WebKitFindController*, guint matchCount, gpointer self);
  static void OnFailedToFindText(WebKitFindController*, gpointer self);

  GtkSurface& m_surface;
  WebKitWebView* m_view;
  WebViewEvents& m_events;
  WebKitFindController* m_finder;
  GtkWidget* m_bar;
  GtkWidget* m_entry;
  GtkWidget* m_previous;
  GtkWidget* m_next;
  GtkWidget* m_countLabel;
  GtkWidget* m_close;

  bool m_shown = false;
  Rect m_viewRect{};
  bool m_viewVisible = false;
  // WebKit tells how many matches there are, not which one is selected: the
  // bar keeps count itself (1 after a new search, then one per step).
  guint m_count = 0;
  guint m_current = 0;
  int m_step = 0;  // of the search under way: 0 new text, +1 next, -1 previous
};

}  // namespace zhost
