// The keys and gestures a browser control answers itself, for one tab:
// reload (F5, Ctrl+R; with Ctrl+F5 or Ctrl+Shift+R past the cache), back and
// forward (Alt+Left, Alt+Right), zoom (Ctrl with +, -, 0 or the wheel),
// print (Ctrl+P) and find (Ctrl+F, F3, Shift+F3). A page's own print (the
// engine's print signal) gets the same dialog, only at the player's gesture
// in a frame of the top document's origin.
//
// The surface offers a key-down here only after the program's key filter let
// it pass, and before the page sees it: a page key acts even on a page that
// takes every key for itself, and the page never gets that key-down.
#pragma once

#include <memory>

#include "host/Host.h"

#include <webkit2/webkit2.h>

namespace zhost {

class GtkFindBar;
class GtkPageActivity;
class GtkSurface;

class GtkPageKeys {
 public:
  GtkPageKeys(GtkSurface& surface, WebKitWebView* view, WebViewEvents& events, GtkPageActivity& activity);
  ~GtkPageKeys();
  GtkPageKeys(const GtkPageKeys&) = delete;
  GtkPageKeys& operator=(const GtkPageKeys&) = delete;

  // A key-down the program's filter did not consume; true when it was a
  // page key and has been acted on.
  bool Key(const GdkEventKey* event, unsigned vk);
  // The tab's view moved or was shown or hidden: its find bar follows.
  void Place(const Rect& rc, bool visible);

 private:
  void Zoom(int steps);
  void Print();
  GtkFindBar& FindBar();

  // Signal handlers, named after their signals.
  static gboolean OnScrollEvent(GtkWidget*, GdkEventScroll* event, gpointer self);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean OnPrint(WebKitWebView*, WebKitPrintOperation*, gpointer self);
  static void OnResponse(GtkDialog* dialog, gint response, gpointer self);
  static void OnFinished(WebKitPrintOperation* operation, gpointer);

  GtkSurface& m_surface;
  WebKitWebView* m_view;
  WebViewEvents& m_events;
  GtkPageActivity& m_activity;
  std::unique_ptr<GtkFindBar> m_findBar;  // made at its first use
  Rect m_rect{};
  bool m_visible = false;
  double m_wheel = 0;                  // smooth wheel steps not yet turned into zoom steps
  // The program's one print dialog, while one is open, and the tab it prints.
  static GtkWidget* s_printDialog;
  static GtkPageKeys* s_printing;
  GtkPrintSettings* m_printSettings = nullptr;  // the last ones chosen, for the next time
  GtkPageSetup* m_pageSetup = nullptr;
};

}  // namespace zhost
