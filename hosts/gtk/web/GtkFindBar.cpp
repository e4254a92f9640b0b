/*
 * Searches one view's page and keeps the match count beside the entry. Typing leads to Search and
 * the arrows to Step; WebKit answers both later through its found-text and failed-to-find-text
 * signals, which write the label. m_step ties request and answer together: it is set before each
 * search and tells OnFoundText whether to take over a new count or move the position. Opening,
 * closing and layout changes all end in Place, which shows the bar only while it is open and its
 * view is visible with a non-empty rectangle.
 */
#include "GtkFindBar.h"

#include <algorithm>

#include "GtkConvert.h"
#include "GtkSurface.h"

namespace zhost {

namespace {

// More matches than this are counted as "more than".
constexpr guint kMaxMatches = 1000;
// Gap between the bar and its page's edges.
constexpr int kMargin = 8;

constexpr const char* kStyle =
    "#zimbrel-find-bar { background-color: #ffffff; border: 1px solid #2175b4; border-radius: 4px;"
    " padding: 4px; }\n"
    "#zimbrel-find-bar label { color: #1d3a52; min-width: 9em; }\n";

GtkWidget* Button(const char* icon, const char* tip) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(button, tip);
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  return button;
}

// A provider added to a style context styles that one widget and not its children, so the bar and
// its label each need the call.
void AddStyle(GtkWidget* widget, GtkCssProvider* css) {
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

// The view and its find controller are borrowed without a reference. The destructor still uses the
// controller, so the view has to outlive the bar.
GtkFindBar::GtkFindBar(GtkSurface& surface, WebKitWebView* view, WebViewEvents& events, GtkPageKeys& keys)
    : m_surface(surface), m_view(view), m_events(events), m_finder(webkit_web_view_get_find_controller(view)) {
  m_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  g_object_ref_sink(m_bar);  // ours until the destructor, whatever the overlay does
  gtk_widget_set_name(m_bar, "zimbrel-find-bar");
  m_entry = gtk_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(m_entry), 18);
  gtk_entry_set_placeholder_text(GTK_ENTRY(m_entry), "在页面中查找");
  m_previous = Button("go-up-symbolic", "上一个 (Shift+F3)");
  m_next = Button("go-down-symbolic", "下一个 (F3)");
  m_countLabel = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(m_countLabel), 0.0f);
  m_close = Button("window-close-symbolic", "关闭查找栏");
  for (GtkWidget* w : {m_entry, m_previous, m_next, m_countLabel, m_close})
    gtk_box_pack_start(GTK_BOX(m_bar), w, FALSE, FALSE, 0);
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kStyle, -1, nullptr);
  AddStyle(m_bar, css);
  AddStyle(m_countLabel, css);
  g_object_unref(css);
  gtk_widget_show_all(m_bar);

  g_signal_connect(m_entry, "changed", G_CALLBACK(OnChanged), this);
  g_signal_connect(m_entry, "activate", G_CALLBACK(OnActivate), this);
  g_signal_connect(m_entry, "focus-in-event", G_CALLBACK(OnFocusInEvent), this);
  for (GtkWidget* button : {m_previous, m_next, m_close}) g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), this);
  g_signal_connect(m_finder, "found-text", G_CALLBACK(OnFoundText), this);
  g_signal_connect(m_finder, "failed-to-find-text", G_CALLBACK(OnFailedToFindText), this);
  // The tab's own child: its keys pass the program's filter, then the tab's keys.
  m_surface.AddChild(m_bar, events, &keys);
}

GtkFindBar::~GtkFindBar() {
  // The controller belongs to the view and lives on: a search answered late would otherwise call
  // into a bar that is gone.
  g_signal_handlers_disconnect_by_data(m_finder, this);
  g_signal_handlers_disconnect_by_data(m_entry, this);
  for (GtkWidget* button : {m_previous, m_next, m_close}) g_signal_handlers_disconnect_by_data(button, this);
  // The constructor's reference keeps m_bar valid through the removal and the destroy, until the
  // unref below.
  m_surface.RemoveChild(m_bar);
  gtk_widget_destroy(m_bar);
  g_object_unref(m_bar);
}

void GtkFindBar::Open() {
  Show(true);
  gtk_widget_grab_focus(m_entry);  // selects the text, ready to be typed over
}

void GtkFindBar::Step(bool forward) {
  if (gtk_entry_get_text_length(GTK_ENTRY(m_entry)) == 0) {
    Open();
    return;
  }
  Show(true);
  // Set before the request, because OnFoundText reads the direction from it when the answer
  // arrives.
  m_step = forward ? 1 : -1;
  if (forward) webkit_find_controller_search_next(m_finder);
  else webkit_find_controller_search_previous(m_finder);
}

void GtkFindBar::Close() {
  // Asked before the bar is hidden, since hiding takes the focus from its widgets. If the focus
  // was elsewhere, it stays there.
  bool focused = gtk_widget_has_focus(m_entry) || gtk_widget_has_focus(m_previous) || gtk_widget_has_focus(m_next) ||
                 gtk_widget_has_focus(m_close);
  Show(false);
  // Ends the search together with its highlighting; the entry keeps its text.
  webkit_find_controller_search_finish(m_finder);
  if (focused) gtk_widget_grab_focus(GTK_WIDGET(m_view));  // back to the page the bar searched
}

void GtkFindBar::Refresh() {
  // Searching for a closed bar would bring the highlighting back with no bar to see.
  if (m_shown && gtk_entry_get_text_length(GTK_ENTRY(m_entry)) > 0) Search();
}

void GtkFindBar::Search() {
  const char* text = gtk_entry_get_text(GTK_ENTRY(m_entry));
  // Makes OnFoundText treat the answer as a new count and start at match 1.
  m_step = 0;
  if (*text == '\0') {
    // No search runs for an empty text, so no signal would come to replace the old count: the
    // label is cleared here.
    webkit_find_controller_search_finish(m_finder);
    SetCount("");
    return;
  }
  auto options = static_cast<guint32>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND);
  webkit_find_controller_search(m_finder, text, options, kMaxMatches);
}

void GtkFindBar::Show(bool shown) {
  m_shown = shown;
  // Place's last arguments are used again, so opening needs no new layout from the tab. Before the
  // first Place they are an empty rectangle and false, and the bar stays hidden.
  Place(m_viewRect, m_viewVisible);
}

void GtkFindBar::Place(const Rect& viewRect, bool viewVisible) {
  m_viewRect = viewRect;
  m_viewVisible = viewVisible;
  GtkRequisition size;
  gtk_widget_get_preferred_size(m_bar, nullptr, &size);
  int right = viewRect.right - kMargin;
  // Right-aligned at its natural width, but never past the left margin. In a view from 0 to 800 a
  // bar 300 wide runs from 492 to 792; in one from 0 to 200 it is squeezed between 8 and 192.
  int left = std::max(viewRect.left + kMargin, right - size.width);
  Rect rc{left, viewRect.top + kMargin, right, viewRect.top + kMargin + size.height};
  m_surface.PlaceChild(m_bar, rc, m_shown && viewVisible && !IsEmpty(viewRect));
}

void GtkFindBar::SetCount(const std::string& text) { gtk_label_set_text(GTK_LABEL(m_countLabel), text.c_str()); }

void GtkFindBar::OnChanged(GtkEditable*, gpointer self) {
  // Searched as it is typed: Return is the program's and never reaches the entry.
  static_cast<GtkFindBar*>(self)->Search();
}

void GtkFindBar::OnActivate(GtkEntry*, gpointer self) {
  // Only if a Return ever got past the program's filter; it would mean "next".
  static_cast<GtkFindBar*>(self)->Step(true);
}

void GtkFindBar::OnClicked(GtkButton* button, gpointer self) {
  auto* bar = static_cast<GtkFindBar*>(self);
  GtkWidget* pressed = GTK_WIDGET(button);
  // The two arrows share this handler with the close button, so comparing with m_next gives the
  // direction.
  if (pressed == bar->m_close) bar->Close();
  else bar->Step(pressed == bar->m_next);
}

gboolean GtkFindBar::OnFocusInEvent(GtkWidget*, GdkEventFocus*, gpointer self) {
  // For the program the bar belongs to its tab's browser window.
  static_cast<GtkFindBar*>(self)->m_events.OnFocused();
  // FALSE lets the entry's own focus handling run as well.
  return FALSE;
}

void GtkFindBar::OnFoundText(WebKitFindController*, guint matchCount, gpointer self) {
  auto* bar = static_cast<GtkFindBar*>(self);
  // Only a new search counts the matches; a step reports just the one it found.
  if (bar->m_step == 0 || bar->m_count == 0) {
    // A count of 0 comes here even on a step: there is no position to move, and the modulo below
    // would divide by zero.
    bar->m_count = matchCount;
    bar->m_current = 1;
  } else if (bar->m_count <= kMaxMatches) {
    // Positions run from 1 to m_count and wrap. Of 5 matches, next from 5 gives 5 % 5 + 1 = 1, and
    // previous from 1 gives (1 + 5 - 2) % 5 + 1 = 5. Adding m_count before subtracting keeps the
    // unsigned value from dropping below zero.
    bar->m_current = bar->m_step > 0 ? bar->m_current % bar->m_count + 1
                                     : (bar->m_current + bar->m_count - 2) % bar->m_count + 1;
  }
  if (bar->m_count > kMaxMatches) {  // G_MAXUINT: more than were counted
    // No position is named here, as steps do not move m_current beyond the limit.
    bar->SetCount("超过 " + std::to_string(kMaxMatches) + " 个");
    return;
  }
  bar->SetCount("第 " + std::to_string(bar->m_current) + " 个，共 " + std::to_string(bar->m_count) + " 个");
}

void GtkFindBar::OnFailedToFindText(WebKitFindController*, gpointer self) {
  auto* bar = static_cast<GtkFindBar*>(self);
  // With the count at 0, the next found-text starts afresh whatever m_step says.
  bar->m_current = bar->m_count = 0;
  bar->SetCount("无匹配");
}

}  // namespace zhost
