/*
 * Builds and drives the window of one download. The constructor lays out the widgets and shows
 * them at once, ShowProgress then rewrites the bar and the status line, and ShowEnd sets m_ended.
 * The button and the window's close request both end in Press, which picks the event from that
 * flag. Press only reports to Events; the window itself goes away in the destructor.
 */
#include "GtkDownloadWindow.h"

namespace zhost {

namespace {

std::string Size(std::uint64_t bytes) {
  // g_format_size hands over a newly allocated string, so it is copied before it is freed. It
  // counts in powers of 1000: 1500000 bytes are 1.5 MB.
  gchar* text = g_format_size(bytes);
  std::string size = text;
  g_free(text);
  return size;
}

}  // namespace

GtkDownloadWindow::GtkDownloadWindow(GtkWindow* owner, const std::string& fileName, Events& events)
    : m_events(events) {
  m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // GTK holds a reference of its own to a toplevel; this one keeps m_window valid until the
  // destructor has finished with it.
  g_object_ref_sink(m_window);
  GtkWindow* window = GTK_WINDOW(m_window);
  gtk_window_set_title(window, "下载");
  gtk_window_set_transient_for(window, owner);
  if (owner != nullptr) {
    // The boss key hides the main window: its downloads go out of sight with it.
    g_signal_connect_object(owner, "hide", G_CALLBACK(gtk_widget_hide), m_window, G_CONNECT_SWAPPED);
    // g_signal_connect_object drops both handlers once m_window is finalized, so the destructor
    // has nothing to disconnect from the owner.
    g_signal_connect_object(owner, "show", G_CALLBACK(gtk_widget_show), m_window, G_CONNECT_SWAPPED);
  }
  gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_default_size(window, 420, -1);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(box), 16);
  GtkWidget* name = gtk_label_new(fileName.c_str());
  gtk_label_set_xalign(GTK_LABEL(name), 0);
  gtk_label_set_ellipsize(GTK_LABEL(name), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_max_width_chars(GTK_LABEL(name), 48);
  m_bar = gtk_progress_bar_new();
  m_status = gtk_label_new("正在连接…");
  gtk_label_set_xalign(GTK_LABEL(m_status), 0);
  gtk_label_set_line_wrap(GTK_LABEL(m_status), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(m_status), 48);
  gtk_label_set_selectable(GTK_LABEL(m_status), TRUE);
  m_button = gtk_button_new_with_label("取消");
  gtk_widget_set_halign(m_button, GTK_ALIGN_END);
  gtk_box_pack_start(GTK_BOX(box), name, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), m_bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), m_status, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), m_button, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(m_window), box);

  g_signal_connect(m_button, "clicked", G_CALLBACK(OnClicked), this);
  g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDeleteEvent), this);
  gtk_widget_show_all(m_window);
  // The selectable status label could take the focus too; on the button, the keyboard can press it
  // straight away.
  gtk_widget_grab_focus(m_button);
}

GtkDownloadWindow::~GtkDownloadWindow() {
  // The handlers carry this object as their data, so they go before the widgets are torn down.
  g_signal_handlers_disconnect_by_data(m_button, this);
  g_signal_handlers_disconnect_by_data(m_window, this);
  gtk_widget_destroy(m_window);
  g_object_unref(m_window);
}

void GtkDownloadWindow::ShowProgress(std::uint64_t received, std::uint64_t total) {
  std::string text = "已接收 " + Size(received);
  if (total > 0) {
    text += " / 共 " + Size(total);
    // The cast comes before the division, which would otherwise be done in integers: 250 of 1000
    // bytes gives 0.25, not 0.
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(m_bar), static_cast<double>(received) / total);
  } else {
    // Each call moves the block one step, so the bar stands still when no reports come in.
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(m_bar));
  }
  gtk_label_set_text(GTK_LABEL(m_status), text.c_str());
}

void GtkDownloadWindow::ShowEnd(const std::string& text) {
  m_ended = true;
  gtk_label_set_text(GTK_LABEL(m_status), text.c_str());
  gtk_button_set_label(GTK_BUTTON(m_button), "关闭");
  gtk_widget_grab_focus(m_button);
}

void GtkDownloadWindow::Press() {
  if (m_ended) m_events.OnClosePressed();
  else m_events.OnCancelPressed();
}

void GtkDownloadWindow::OnClicked(GtkButton*, gpointer self) { static_cast<GtkDownloadWindow*>(self)->Press(); }

gboolean GtkDownloadWindow::OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
  // Closing the window means the same as its button; the owner destroys it.
  static_cast<GtkDownloadWindow*>(self)->Press();
  // TRUE keeps GTK's default handler from destroying the window while this object still uses its
  // widgets.
  return TRUE;
}

}  // namespace zhost
