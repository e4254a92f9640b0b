#include "GtkScriptDialogs.h"

#include <string>

#include "GtkPageActivity.h"
#include "UrlOrigin.h"
#include "host/Text.h"

namespace zhost {

namespace {

// Characters of a page's text a dialog shows; the rest is cut.
constexpr glong kMaxText = 10000;
// A question within this long of the last answer comes "again".
constexpr gint64 kAgain = 3 * G_USEC_PER_SEC;

std::string Readable(const char* text) {
  if (text == nullptr || !g_utf8_validate(text, -1, nullptr)) return "";
  if (g_utf8_strlen(text, -1) <= kMaxText) return text;
  const char* cut = g_utf8_offset_to_pointer(text, kMaxText);
  return std::string(text, static_cast<size_t>(cut - text)) + "…";
}

}  // namespace

GtkScriptDialogs::GtkScriptDialogs(WebKitWebView* widget, GtkWindow* owner, const GtkPageActivity& activity)
    : m_widget(widget), m_owner(owner), m_activity(activity) {
  g_signal_connect(m_widget, "script-dialog", G_CALLBACK(OnScriptDialog), this);
  g_signal_connect(m_widget, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
  g_signal_connect(m_widget, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(m_owner, "map", G_CALLBACK(OnOwnerMapChanged), this);
  g_signal_connect(m_owner, "unmap", G_CALLBACK(OnOwnerMapChanged), this);
}

GtkScriptDialogs::~GtkScriptDialogs() {
  g_signal_handlers_disconnect_by_data(m_widget, this);
  g_signal_handlers_disconnect_by_data(m_owner, this);
  Answer(GTK_RESPONSE_CANCEL);
}

void GtkScriptDialogs::Place(bool visible) {
  m_visible = visible;
  Update();
}

gboolean GtkScriptDialogs::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* script, gpointer self) {
  auto* dialogs = static_cast<GtkScriptDialogs*>(self);
  // A page waits for its answer, so a second question comes only from
  // another frame's process: it is refused rather than stacked. Handled
  // without a reference kept, a question is answered at once as cancelled.
  if (dialogs->m_script != nullptr || dialogs->m_stopped) return TRUE;
  bool again = dialogs->m_answered != 0 && g_get_monotonic_time() - dialogs->m_answered < kAgain;
  dialogs->Show(script, again);
  return TRUE;
}

void GtkScriptDialogs::Show(WebKitScriptDialog* script, bool again) {
  WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(script);
  bool leave = type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
  // A leave-page question shows no text of the page's (the engine's rule too).
  std::string text = leave ? "离开此页？\n\n此页上所做的更改可能不会保存。"
                           : Readable(webkit_script_dialog_get_message(script));
  m_dialog = gtk_dialog_new();
  g_object_ref_sink(m_dialog);
  GtkWindow* window = GTK_WINDOW(m_dialog);
  gtk_window_set_transient_for(window, m_owner);
  gtk_window_set_destroy_with_parent(window, TRUE);
  gtk_window_set_resizable(window, FALSE);
  // Who asks: the page's origin, as a browser names it, unless a frame of
  // another origin may be the one asking (the engine does not tell).
  std::string title = leave ? "离开此页"
                      : m_activity.HasForeignFrames()
                          ? "网页消息"
                          : "来自 " + Utf8(UrlOrigin(Utf16(webkit_web_view_get_uri(m_widget)))) + " 的网页消息";
  gtk_window_set_title(window, title.c_str());
  GtkBox* area = GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(m_dialog)));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_set_spacing(area, 10);
  // Long text wraps anywhere and scrolls: the dialog stays on the screen.
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_yalign(GTK_LABEL(label), 0);
  GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroll), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scroll), 400);
  gtk_container_add(GTK_CONTAINER(scroll), label);
  gtk_box_pack_start(area, scroll, TRUE, TRUE, 0);
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    m_entry = gtk_entry_new();
    std::string initial = Readable(webkit_script_dialog_prompt_get_default_text(script));
    gtk_entry_set_text(GTK_ENTRY(m_entry), initial.c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(m_entry), TRUE);
    gtk_box_pack_start(area, m_entry, FALSE, FALSE, 0);
  }
  // As browsers offer it to a page whose questions keep coming.
  if (again && !leave) {
    m_stop = gtk_check_button_new_with_label("禁止此页再显示对话框");
    gtk_box_pack_start(area, m_stop, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(GTK_WIDGET(area));
  GtkDialog* dialog = GTK_DIALOG(m_dialog);
  GtkWidget* ok = gtk_dialog_add_button(dialog, leave ? "离开" : "确定", GTK_RESPONSE_OK);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT) gtk_dialog_add_button(dialog, leave ? "留下" : "取消", GTK_RESPONSE_CANCEL);
  gtk_dialog_set_default_response(dialog, GTK_RESPONSE_OK);
  gtk_widget_grab_focus(m_entry != nullptr ? m_entry : ok);
  m_script = webkit_script_dialog_ref(script);
  g_signal_connect(m_dialog, "response", G_CALLBACK(OnResponse), this);
  g_signal_connect(m_dialog, "map-event", G_CALLBACK(OnMapEvent), this);
  // Only the page that asked waits: it takes no input meanwhile.
  gtk_widget_set_sensitive(GTK_WIDGET(m_widget), FALSE);
  Update();
}

void GtkScriptDialogs::Update() {
  if (m_dialog == nullptr) return;
  if (m_visible && gtk_widget_get_mapped(GTK_WIDGET(m_owner)))
    gtk_window_present(GTK_WINDOW(m_dialog));
  else
    gtk_widget_hide(m_dialog);
}

void GtkScriptDialogs::Answer(gint response) {
  if (m_script == nullptr) return;
  bool yes = response == GTK_RESPONSE_OK;
  switch (webkit_script_dialog_get_dialog_type(m_script)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(m_script, yes);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // Cancelled, the page gets null.
      if (yes) webkit_script_dialog_prompt_set_text(m_script, gtk_entry_get_text(GTK_ENTRY(m_entry)));
      break;
    case WEBKIT_SCRIPT_DIALOG_ALERT: break;
  }
  if (m_stop != nullptr && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(m_stop))) m_stopped = true;
  WebKitScriptDialog* script = m_script;
  GtkWidget* dialog = m_dialog;
  m_script = nullptr;
  m_dialog = m_entry = m_stop = nullptr;
  m_answered = g_get_monotonic_time();
  gtk_widget_set_sensitive(GTK_WIDGET(m_widget), TRUE);
  webkit_script_dialog_close(script);
  webkit_script_dialog_unref(script);
  g_signal_handlers_disconnect_by_data(dialog, this);
  gtk_widget_destroy(dialog);
  g_object_unref(dialog);
}

// Escape and the window's close button come as GTK_RESPONSE_DELETE_EVENT: a cancel.
void GtkScriptDialogs::OnResponse(GtkDialog*, gint response, gpointer self) {
  static_cast<GtkScriptDialogs*>(self)->Answer(response);
}

// The page that asked is gone: so is its question.
void GtkScriptDialogs::OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
  static_cast<GtkScriptDialogs*>(self)->Answer(GTK_RESPONSE_CANCEL);
}

// A page that loads again may ask again.
void GtkScriptDialogs::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* dialogs = static_cast<GtkScriptDialogs*>(self);
  if (event != WEBKIT_LOAD_COMMITTED) return;
  dialogs->m_stopped = false;
  dialogs->m_answered = 0;
}

// Mapped, the dialog takes the keyboard, even where no window manager gives it.
gboolean GtkScriptDialogs::OnMapEvent(GtkWidget* dialog, GdkEvent*, gpointer) {
  gdk_window_focus(gtk_widget_get_window(dialog), GDK_CURRENT_TIME);
  return FALSE;
}

void GtkScriptDialogs::OnOwnerMapChanged(GtkWidget*, gpointer self) { static_cast<GtkScriptDialogs*>(self)->Update(); }

}  // namespace zhost
