#include "GtkPageKeys.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "GtkFindBar.h"
#include "GtkPageActivity.h"
#include "GtkSurface.h"

#include <gtk/gtkunixprint.h>

namespace zhost {

namespace {

// A browser's zoom steps, 30 % to 300 %.
constexpr double kZoomSteps[] = {0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

enum class PageKey { None, Reload, ReloadPastCache, Back, Forward, ZoomIn, ZoomOut, ZoomReset, Print, Find, FindNext,
                     FindPrevious };

PageKey PageKeyOf(unsigned vk, guint keyval, guint state) {
  bool ctrl = (state & GDK_CONTROL_MASK) != 0, shift = (state & GDK_SHIFT_MASK) != 0;
  bool alt = (state & GDK_MOD1_MASK) != 0;
  if (alt) {
    if (ctrl || shift) return PageKey::None;
    return vk == 0x25 ? PageKey::Back : vk == 0x27 ? PageKey::Forward : PageKey::None;
  }
  if (vk == 0x74) return ctrl ? PageKey::ReloadPastCache : PageKey::Reload;  // F5
  if (vk == 0x72 && !ctrl) return shift ? PageKey::FindPrevious : PageKey::FindNext;  // F3
  if (!ctrl) return PageKey::None;
  // With Ctrl: '+' is often Shift with '=', so Shift does not matter for zoom.
  if (vk == 0xBB || vk == 0x6B || keyval == GDK_KEY_plus) return PageKey::ZoomIn;  // = + and the keypad's +
  if (vk == 0xBD || vk == 0x6D) return PageKey::ZoomOut;
  if (vk == '0' || vk == 0x60) return PageKey::ZoomReset;
  if (vk == 'R') return shift ? PageKey::ReloadPastCache : PageKey::Reload;
  if (shift) return PageKey::None;
  return vk == 'P' ? PageKey::Print : vk == 'F' ? PageKey::Find : PageKey::None;
}

}  // namespace

GtkWidget* GtkPageKeys::s_printDialog = nullptr;
GtkPageKeys* GtkPageKeys::s_printing = nullptr;

GtkPageKeys::GtkPageKeys(GtkSurface& surface, WebKitWebView* view, WebViewEvents& events, GtkPageActivity& activity)
    : m_surface(surface), m_view(view), m_events(events), m_activity(activity) {
  g_signal_connect(m_view, "scroll-event", G_CALLBACK(OnScrollEvent), this);
  g_signal_connect(m_view, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(m_view, "print", G_CALLBACK(OnPrint), this);
}

GtkPageKeys::~GtkPageKeys() {
  g_signal_handlers_disconnect_by_data(m_view, this);
  m_findBar.reset();
  if (s_printing == this) {
    g_signal_handlers_disconnect_by_data(s_printDialog, this);
    gtk_widget_destroy(s_printDialog);
    s_printDialog = nullptr;
    s_printing = nullptr;
  }
  if (m_printSettings != nullptr) g_object_unref(m_printSettings);
  if (m_pageSetup != nullptr) g_object_unref(m_pageSetup);
}

bool GtkPageKeys::Key(const GdkEventKey* event, unsigned vk) {
  switch (PageKeyOf(vk, event->keyval, event->state)) {
    case PageKey::None: return false;
    case PageKey::Reload: webkit_web_view_reload(m_view); break;
    case PageKey::ReloadPastCache: webkit_web_view_reload_bypass_cache(m_view); break;
    case PageKey::Back: webkit_web_view_go_back(m_view); break;
    case PageKey::Forward: webkit_web_view_go_forward(m_view); break;
    case PageKey::ZoomIn: Zoom(1); break;
    case PageKey::ZoomOut: Zoom(-1); break;
    case PageKey::ZoomReset: webkit_web_view_set_zoom_level(m_view, 1.0); break;
    case PageKey::Print: Print(); break;
    case PageKey::Find: FindBar().Open(); break;
    case PageKey::FindNext: FindBar().Step(true); break;
    case PageKey::FindPrevious: FindBar().Step(false); break;
  }
  return true;
}

void GtkPageKeys::Place(const Rect& rc, bool visible) {
  m_rect = rc;
  m_visible = visible;
  if (m_findBar) m_findBar->Place(rc, visible);
}

GtkFindBar& GtkPageKeys::FindBar() {
  if (!m_findBar) {
    m_findBar = std::make_unique<GtkFindBar>(m_surface, m_view, m_events, *this);
    m_findBar->Place(m_rect, m_visible);
  }
  return *m_findBar;
}

// ---- Zoom ----

void GtkPageKeys::Zoom(int steps) {
  // The view keeps its level across navigations, for as long as the tab is open.
  double level = webkit_web_view_get_zoom_level(m_view);
  const double* begin = std::begin(kZoomSteps);
  const double* end = std::end(kZoomSteps);
  for (; steps > 0; --steps) {
    const double* next = std::upper_bound(begin, end, level + 0.001);
    level = next != end ? *next : end[-1];
  }
  for (; steps < 0; ++steps) {
    const double* below = std::lower_bound(begin, end, level - 0.001);
    level = below != begin ? below[-1] : *begin;
  }
  webkit_web_view_set_zoom_level(m_view, level);
}

gboolean GtkPageKeys::OnScrollEvent(GtkWidget*, GdkEventScroll* event, gpointer self) {
  if ((event->state & GDK_CONTROL_MASK) == 0) return FALSE;  // the page scrolls
  auto* keys = static_cast<GtkPageKeys*>(self);
  // A wheel that also reports smooth deltas sends the same notch twice: the
  // copy emulated for old clients is dropped.
  if (gdk_event_get_pointer_emulated(reinterpret_cast<GdkEvent*>(event))) return TRUE;
  switch (event->direction) {
    case GDK_SCROLL_UP: keys->Zoom(1); break;
    case GDK_SCROLL_DOWN: keys->Zoom(-1); break;
    case GDK_SCROLL_SMOOTH: {
      // A touchpad sends fractions of a notch: a zoom step per whole notch.
      if (event->delta_y * keys->m_wheel < 0) keys->m_wheel = 0;
      keys->m_wheel += event->delta_y;
      int notches = static_cast<int>(std::trunc(keys->m_wheel));
      keys->m_wheel -= notches;
      if (notches != 0) keys->Zoom(-notches);  // up (negative) zooms in
      break;
    }
    default: break;
  }
  return TRUE;  // with Ctrl the wheel zooms; the page does not scroll
}

void GtkPageKeys::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* keys = static_cast<GtkPageKeys*>(self);
  if (event == WEBKIT_LOAD_FINISHED && keys->m_findBar) keys->m_findBar->Refresh();
}

// ---- Printing ----

// A page's window.print(): WebKit's own dialog would run a loop of its own
// (the tray's menu then went unanswered), and a page could ask again as soon
// as it was answered. Handled (TRUE) either way; refused without the
// player's gesture, which one print spends.
gboolean GtkPageKeys::OnPrint(WebKitWebView*, WebKitPrintOperation*, gpointer self) {
  auto* keys = static_cast<GtkPageKeys*>(self);
  if (keys->m_activity.TakeGesture(true)) keys->Print();
  return TRUE;
}

void GtkPageKeys::Print() {
  // One print dialog for the whole program.
  if (s_printDialog != nullptr) {
    gtk_window_present(GTK_WINDOW(s_printDialog));
    return;
  }
  // The dialog is the program's own, not WebKit's: WebKit's runs a loop of
  // its own, during which the program's queue and timers would stand still.
  GtkWindow* owner = m_surface.Window();
  s_printDialog = gtk_print_unix_dialog_new("打印", owner);
  s_printing = this;
  GtkPrintUnixDialog* dialog = GTK_PRINT_UNIX_DIALOG(s_printDialog);
  gtk_window_set_modal(GTK_WINDOW(s_printDialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(s_printDialog), TRUE);
  gtk_print_unix_dialog_set_embed_page_setup(dialog, TRUE);
  gtk_print_unix_dialog_set_manual_capabilities(
      dialog, static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_NUMBER_UP | GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT |
                                                GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_REVERSE |
                                                GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
                                                GTK_PRINT_CAPABILITY_SCALE));
  if (m_printSettings != nullptr) gtk_print_unix_dialog_set_settings(dialog, m_printSettings);
  if (m_pageSetup != nullptr) gtk_print_unix_dialog_set_page_setup(dialog, m_pageSetup);
  g_signal_connect(s_printDialog, "response", G_CALLBACK(OnResponse), this);
  gtk_window_present(GTK_WINDOW(s_printDialog));
}

void GtkPageKeys::OnResponse(GtkDialog* dialog, gint response, gpointer self) {
  auto* keys = static_cast<GtkPageKeys*>(self);
  GtkPrintUnixDialog* print = GTK_PRINT_UNIX_DIALOG(dialog);
  GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(print);
  if (response == GTK_RESPONSE_OK && printer != nullptr) {
    if (keys->m_printSettings != nullptr) g_object_unref(keys->m_printSettings);
    if (keys->m_pageSetup != nullptr) g_object_unref(keys->m_pageSetup);
    keys->m_printSettings = gtk_print_unix_dialog_get_settings(print);  // a new object
    gtk_print_settings_set_printer(keys->m_printSettings, gtk_printer_get_name(printer));
    keys->m_pageSetup = GTK_PAGE_SETUP(g_object_ref(gtk_print_unix_dialog_get_page_setup(print)));
    // The operation lives until it has finished; it holds its page.
    WebKitPrintOperation* operation = webkit_print_operation_new(keys->m_view);
    webkit_print_operation_set_print_settings(operation, keys->m_printSettings);
    webkit_print_operation_set_page_setup(operation, keys->m_pageSetup);
    g_signal_connect(operation, "finished", G_CALLBACK(OnFinished), nullptr);
    webkit_print_operation_print(operation);
  }
  s_printDialog = nullptr;
  s_printing = nullptr;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void GtkPageKeys::OnFinished(WebKitPrintOperation* operation, gpointer) { g_object_unref(operation); }

}  // namespace zhost
