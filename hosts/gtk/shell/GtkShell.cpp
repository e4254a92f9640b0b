/*
 * Turns the layer's blocking calls for boxes and menus into GTK widgets. MessageBox and PopupMenu
 * each put a run record on the stack, hand its address to the signal handlers, and stay in
 * RunUntil until a handler sets `done`; the handlers are disconnected before the record goes. A
 * menu request goes to the tray first, which may have a panel's D-Bus menu waiting for it. The
 * other methods convert their text and pass the work on to the desktop, the tray or the web
 * engine.
 */
#include "GtkShell.h"

#include "AppFolders.h"
#include "GtkConvert.h"
#include "GtkSurface.h"
#include "GtkTray.h"
#include "GtkWebEngine.h"
#include "host/Text.h"

namespace zhost {

namespace {

// Each menu entry carries its command under this key, from PopupMenu to OnActivate.
constexpr const char* kCommandKey = "zimbrel-command";

GtkMessageType MessageTypeOf(BoxType::Icon icon) {
  switch (icon) {
    case BoxType::Icon::Error: return GTK_MESSAGE_ERROR;
    case BoxType::Icon::Question: return GTK_MESSAGE_QUESTION;
    case BoxType::Icon::Warning: return GTK_MESSAGE_WARNING;
    case BoxType::Icon::Information: return GTK_MESSAGE_INFO;
    case BoxType::Icon::None: break;
  }
  return GTK_MESSAGE_OTHER;
}

void AddButtons(GtkDialog* dialog, BoxType::Buttons buttons) {
  switch (buttons) {
    case BoxType::Buttons::OkCancel:
      gtk_dialog_add_button(dialog, "确定", GTK_RESPONSE_OK);
      gtk_dialog_add_button(dialog, "取消", GTK_RESPONSE_CANCEL);
      gtk_dialog_set_default_response(dialog, GTK_RESPONSE_OK);
      break;
    case BoxType::Buttons::YesNo:
      gtk_dialog_add_button(dialog, "是", GTK_RESPONSE_YES);
      gtk_dialog_add_button(dialog, "否", GTK_RESPONSE_NO);
      gtk_dialog_set_default_response(dialog, GTK_RESPONSE_YES);
      break;
    case BoxType::Buttons::Ok:
      gtk_dialog_add_button(dialog, "确定", GTK_RESPONSE_OK);
      gtk_dialog_set_default_response(dialog, GTK_RESPONSE_OK);
      break;
  }
}

// GTK reports Escape or the window's close button with a response of its own, which lands in the
// default case: a Yes/No box closed that way answers Cancel, not No.
BoxAnswer AnswerOf(gint response, BoxType::Buttons buttons) {
  switch (response) {
    case GTK_RESPONSE_OK: return BoxAnswer::Ok;
    case GTK_RESPONSE_CANCEL: return BoxAnswer::Cancel;
    case GTK_RESPONSE_YES: return BoxAnswer::Yes;
    case GTK_RESPONSE_NO: return BoxAnswer::No;
    default:
      // Closed without a button: a box whose only button is OK answers OK.
      return buttons == BoxType::Buttons::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
  }
}

}  // namespace

// `done` is taken by reference because handlers change it while the loop runs; a copy would never
// turn true. Without a layer, each iteration sleeps until GLib has something to dispatch.
void GtkShell::RunUntil(const bool& done) {
  if (m_loop != nullptr) m_loop->RunUntil([&done] { return done; });
  else while (!done) g_main_context_iteration(nullptr, TRUE);
}

BoxAnswer GtkShell::MessageBox(Surface* owner, const std::u16string& text, const std::u16string& caption,
                               BoxType type) {
  GtkWindow* parent = owner != nullptr ? static_cast<GtkSurface*>(owner)->Window() : nullptr;
  // The text goes through "%s", so a percent sign in it is shown and not read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             MessageTypeOf(type.icon), GTK_BUTTONS_NONE, "%s", Utf8(text).c_str());
  // Our own reference keeps the object valid after the owner's window has destroyed the dialog, so
  // the calls after the loop still have something to work on.
  g_object_ref_sink(dialog);
  gtk_window_set_title(GTK_WINDOW(dialog), Utf8(caption).c_str());
  AddButtons(GTK_DIALOG(dialog), type.buttons);
  BoxRun run;
  run.text = Utf8(text);
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &run);
  g_signal_connect(dialog, "destroy", G_CALLBACK(OnDestroy), &run);
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(OnKeyPressEvent), &run);
  gtk_window_present(GTK_WINDOW(dialog));
  // The layer's queue and timers keep running while the box is up.
  RunUntil(run.done);
  // Disconnected first, since destroying the dialog would otherwise call OnDestroy once more.
  g_signal_handlers_disconnect_by_data(dialog, &run);
  gtk_widget_destroy(dialog);
  g_object_unref(dialog);
  return AnswerOf(run.response, type.buttons);
}

void GtkShell::OnResponse(GtkDialog*, gint response, gpointer data) {
  auto* run = static_cast<BoxRun*>(data);
  run->response = response;
  run->done = true;
}

// Ends the wait when the dialog goes without a response, for example along with its parent.
// `response` then keeps GTK_RESPONSE_NONE, which AnswerOf treats as closed without a button.
void GtkShell::OnDestroy(GtkWidget*, gpointer data) { static_cast<BoxRun*>(data)->done = true; }

// Ctrl+C copies the box's text, as a Windows message box lets one do.
gboolean GtkShell::OnKeyPressEvent(GtkWidget* dialog, GdkEventKey* event, gpointer data) {
  // Lowering the key lets Ctrl+C work with Caps Lock on as well. For other keys FALSE leaves the
  // event to the dialog, which needs it for Enter and Escape.
  if ((event->state & GDK_CONTROL_MASK) == 0 || gdk_keyval_to_lower(event->keyval) != GDK_KEY_c) return FALSE;
  const std::string& text = static_cast<BoxRun*>(data)->text;
  gtk_clipboard_set_text(gtk_widget_get_clipboard(dialog, GDK_SELECTION_CLIPBOARD), text.c_str(),
                         static_cast<gint>(text.size()));
  return TRUE;
}

unsigned GtkShell::PopupMenu(Surface* surface, const std::vector<MenuItem>& items, Point screen) {
  // A tray item's D-Bus menu asked for the menu: the panel shows it.
  unsigned served = 0;
  // True means the request was the panel's, even when `served` is 0 because nothing was chosen; no
  // GTK menu may open then.
  if (m_tray.ServeMenu(items, served)) return served;
  GtkWindow* owner = surface != nullptr ? static_cast<GtkSurface*>(surface)->Window() : nullptr;
  GtkWidget* menu = gtk_menu_new();
  g_object_ref_sink(menu);
  MenuRun run;
  for (const MenuItem& item : items) {
    // Command 0 marks a separator. It gets no "activate" handler, so 0 in `chosen` can only mean
    // that no entry was picked.
    GtkWidget* entry = item.command == 0 ? gtk_separator_menu_item_new()
                                         : gtk_menu_item_new_with_label(Utf8(item.text).c_str());
    g_object_set_data(G_OBJECT(entry), kCommandKey, GUINT_TO_POINTER(item.command));
    if (item.command != 0) g_signal_connect(entry, "activate", G_CALLBACK(OnActivate), &run);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
  }
  gtk_widget_show_all(menu);
  g_signal_connect(menu, "deactivate", G_CALLBACK(OnDeactivate), &run);

  // Anchored to the owner's window when it is on screen, else to the screen itself.
  GdkWindow* anchor = owner != nullptr && gtk_widget_get_mapped(GTK_WIDGET(owner))
                          ? gtk_widget_get_window(GTK_WIDGET(owner))
                          : gdk_get_default_root_window();
  int originX = 0, originY = 0;
  gdk_window_get_origin(anchor, &originX, &originY);
  // GTK wants the rectangle relative to the anchor window. With the pointer at (500, 300) and the
  // window's origin at (420, 250), the menu opens at (80, 50) in it.
  GdkRectangle at{screen.x - originX, screen.y - originY, 1, 1};
  // Opened at a press on the tray icon: GTK then lets that button's release
  // pass instead of closing the menu.
  GdkEvent* trigger = m_tray.TakeEvent();
  gtk_menu_popup_at_rect(GTK_MENU(menu), anchor, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
  if (trigger != nullptr) gdk_event_free(trigger);
  // A menu that could not open sends no "deactivate", and waiting for it would never end.
  if (gtk_widget_get_visible(menu)) {
    // "deactivate" comes before the chosen item's "activate", in the same
    // event: the loop looks at `done` only after the event is handled.
    RunUntil(run.done);
  }
  g_signal_handlers_disconnect_by_data(menu, &run);
  gtk_widget_destroy(menu);
  g_object_unref(menu);
  // Still 0 when the menu was closed without a choice.
  return run.chosen;
}

void GtkShell::OnActivate(GtkMenuItem* item, gpointer data) {
  static_cast<MenuRun*>(data)->chosen = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), kCommandKey));
}

void GtkShell::OnDeactivate(GtkMenuShell*, gpointer data) { static_cast<MenuRun*>(data)->done = true; }

bool GtkShell::OpenExternal(const std::u16string& address) {
  std::string uri = Utf8(address);
  GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) return false;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  // `scheme` and `host` point into `parsed`, so they are compared before it is released.
  bool web = scheme != nullptr && host != nullptr && *host != 0 &&
             (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
  g_uri_unref(parsed);
  if (!web) return false;
  GError* error = nullptr;
  bool launched = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error) != FALSE;
  if (error != nullptr) g_error_free(error);
  return launched;
}

std::unique_ptr<TrayIcon> GtkShell::AddTrayIcon(TrayEvents& events, const std::u16string& tip,
                                                const PicturePtr& icon) {
  return m_tray.Add(events, TrayLook{tip, icon});
}

std::u16string GtkShell::CacheFolder() {
  std::string folder = AppCacheFolder();
  // An empty folder name is passed on as empty, without going through the path conversion.
  return folder.empty() ? std::u16string() : ModelPath(folder);
}

void GtkShell::DropWebMemoryCache() { m_webEngine.DropMemoryCache(); }

}  // namespace zhost
