#include "GtkDownloadGate.h"

#include <algorithm>

#include "GtkPageActivity.h"

namespace zhost {

bool GtkDownloadGate::Admit(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (view != nullptr) {
    // One at a time per page: its further requests are refused meanwhile.
    if (std::any_of(m_waiting.begin(), m_waiting.end(), [&](const Waiting& w) { return w.view == view; }))
      return false;
    GtkPageActivity* activity = GtkPageActivity::Of(view);
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    if (activity == nullptr || !(activity->TopLevelDownload(uri) || activity->TakeGesture(false))) return false;
  }
  m_waiting.push_back({WEBKIT_DOWNLOAD(g_object_ref(download)), view, false, ""});
  g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), this);
  g_signal_connect(download, "created-destination", G_CALLBACK(OnCreatedDestination), this);
  g_signal_connect(download, "failed", G_CALLBACK(OnFailed), this);
  g_signal_connect(download, "finished", G_CALLBACK(OnFinished), this);
  return true;
}

void GtkDownloadGate::Close() {
  m_turn = nullptr;
  for (Waiting& w : m_waiting) {
    g_signal_handlers_disconnect_by_data(w.download, this);
    g_object_unref(w.download);
  }
  m_waiting.clear();
}

void GtkDownloadGate::Next() {
  if (m_turn != nullptr) return;
  auto it = std::find_if(m_waiting.begin(), m_waiting.end(), [](const Waiting& w) { return w.asked; });
  if (it == m_waiting.end()) return;
  m_turn = it->download;
  std::string suggested = it->suggested;
  // Asked again, the engine's question now reaches the download's own handler.
  gboolean handled = FALSE;
  g_signal_emit_by_name(m_turn, "decide-destination", suggested.c_str(), &handled);
}

void GtkDownloadGate::Remove(WebKitDownload* download) {
  auto it = std::find_if(m_waiting.begin(), m_waiting.end(), [&](const Waiting& w) { return w.download == download; });
  if (it == m_waiting.end()) return;
  g_signal_handlers_disconnect_by_data(download, this);
  m_waiting.erase(it);
  if (m_turn == download) m_turn = nullptr;
  Next();
  g_object_unref(download);
}

gboolean GtkDownloadGate::OnDecideDestination(WebKitDownload* download, gchar* suggested, gpointer self) {
  auto* gate = static_cast<GtkDownloadGate*>(self);
  if (gate->m_turn == download) return FALSE;  // its turn: on to the save dialog
  auto it = std::find_if(gate->m_waiting.begin(), gate->m_waiting.end(),
                         [&](const Waiting& w) { return w.download == download; });
  if (it == gate->m_waiting.end()) return FALSE;
  if (gate->m_turn == nullptr) {
    gate->m_turn = download;
    return FALSE;
  }
  it->asked = true;
  it->suggested = suggested != nullptr ? suggested : "";
  return TRUE;  // decided at its turn
}

// The save dialog was answered: the next one may come.
void GtkDownloadGate::OnCreatedDestination(WebKitDownload* download, gchar*, gpointer self) {
  static_cast<GtkDownloadGate*>(self)->Remove(download);
}

void GtkDownloadGate::OnFailed(WebKitDownload* download, GError*, gpointer self) {
  static_cast<GtkDownloadGate*>(self)->Remove(download);
}

void GtkDownloadGate::OnFinished(WebKitDownload* download, gpointer self) {
  static_cast<GtkDownloadGate*>(self)->Remove(download);
}

}  // namespace zhost
