#include "GtkDownloads.h"

#include <algorithm>

#include "GtkDownload.h"

namespace zhost {

GtkDownloads::GtkDownloads() = default;

GtkDownloads::~GtkDownloads() {
  if (m_sweep != 0) g_source_remove(m_sweep);
  m_gate.Close();
  // Before the context goes: each cancels its transfer and removes its file.
  m_downloads.clear();
  if (m_context == nullptr) return;
  g_signal_handlers_disconnect_by_data(m_context, this);
  g_object_unref(m_context);
}

void GtkDownloads::Watch(WebKitWebContext* context) {
  m_context = WEBKIT_WEB_CONTEXT(g_object_ref(context));
  g_signal_connect(m_context, "download-started", G_CALLBACK(OnDownloadStarted), this);
}

void GtkDownloads::OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  auto* downloads = static_cast<GtkDownloads*>(self);
  if (!GtkDownload::Allowed(request != nullptr ? webkit_uri_request_get_uri(request) : nullptr) ||
      !downloads->m_gate.Admit(download)) {
    webkit_download_cancel(download);
    return;
  }
  // The dialogs belong to the window of the tab that started the download.
  GtkWindow* owner = nullptr;
  if (WebKitWebView* view = webkit_download_get_web_view(download)) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (gtk_widget_is_toplevel(top) && GTK_IS_WINDOW(top)) owner = GTK_WINDOW(top);
  }
  downloads->m_downloads.push_back(
      std::make_unique<GtkDownload>(download, owner, [downloads](GtkDownload* d) { downloads->Done(d); }));
}

void GtkDownloads::Done(GtkDownload* download) {
  // Called from the download's own signal handlers: it goes on the next turn.
  m_done.push_back(download);
  if (m_sweep == 0) m_sweep = g_idle_add(OnSweep, this);
}

gboolean GtkDownloads::OnSweep(gpointer self) {
  auto* downloads = static_cast<GtkDownloads*>(self);
  downloads->m_sweep = 0;
  for (GtkDownload* done : downloads->m_done)
    std::erase_if(downloads->m_downloads, [done](const auto& d) { return d.get() == done; });
  downloads->m_done.clear();
  return G_SOURCE_REMOVE;
}

}  // namespace zhost
