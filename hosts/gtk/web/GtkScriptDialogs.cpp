#include "GtkScriptDialogs.h"

#include <string>

#include "UrlOrigin.h"
#include "host/Text.h"

namespace zhost {

GtkScriptDialogs::GtkScriptDialogs(WebKitWebView* widget, GtkWindow* owner) : m_widget(widget), m_owner(owner) {
  g_signal_connect(m_widget, "script-dialog", G_CALLBACK(OnScriptDialog), this);
  g_signal_connect(m_widget, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
}

GtkScriptDialogs::~GtkScriptDialogs() {
  g_signal_handlers_disconnect_by_data(m_widget, this);
  Answer(GTK_RESPONSE_CANCEL);
}

gboolean GtkScriptDialogs::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* script, gpointer self) {
  auto* dialogs = static_cast<GtkScriptDialogs*>(self);
  // A page waits for its answer, so a second question comes only from
  // another frame's process: it is refused rather than stacked.
  if (dialogs->m_script == nullptr) dialogs->Show(script);
  return TRUE;
}

void GtkScriptDialogs::Show(WebKitScriptDialog* script) {
  WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(script);
  bool leave = type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
  // A leave-page question shows no text of the page's (the engine's rule too).
  const char* text = leave ? "离开此页？" : webkit_script_dialog_get_message(script);
  auto flags = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);
  m_dialog = gtk_message_dialog_new(m_owner, flags, leave ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_OTHER,
                                    GTK_BUTTONS_NONE, "%s", text != nullptr ? text : "");
  g_object_ref_sink(m_dialog);
  if (leave) {
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(m_dialog), "%s",
                                             "此页上所做的更改可能不会保存。");
  }
  // Who asks: the page's origin, as a browser names it.
  std::string title =
      leave ? "离开此页" : "来自 " + Utf8(UrlOrigin(Utf16(webkit_web_view_get_uri(m_widget)))) + " 的网页消息";
  gtk_window_set_title(GTK_WINDOW(m_dialog), title.c_str());
  GtkDialog* dialog = GTK_DIALOG(m_dialog);
  gtk_dialog_add_button(dialog, leave ? "离开" : "确定", GTK_RESPONSE_OK);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT) {
    gtk_dialog_add_button(dialog, leave ? "留下" : "取消", GTK_RESPONSE_CANCEL);
  }
  gtk_dialog_set_default_response(dialog, GTK_RESPONSE_OK);
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    m_entry = gtk_entry_new();
    const char* initial = webkit_script_dialog_prompt_get_default_text(script);
    gtk_entry_set_text(GTK_ENTRY(m_entry), initial != nullptr ? initial : "");
    gtk_entry_set_activates_default(GTK_ENTRY(m_entry), TRUE);
    gtk_container_add(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(m_dialog))), m_entry);
    gtk_widget_show(m_entry);
  }
  m_script = webkit_script_dialog_ref(script);
  g_signal_connect(m_dialog, "response", G_CALLBACK(OnResponse), this);
  gtk_window_present(GTK_WINDOW(m_dialog));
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
  WebKitScriptDialog* script = m_script;
  GtkWidget* dialog = m_dialog;
  m_script = nullptr;
  m_dialog = m_entry = nullptr;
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

}  // namespace zhost
