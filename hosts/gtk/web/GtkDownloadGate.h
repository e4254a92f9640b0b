// Which downloads pages may start, and one save dialog at a time. A download
// goes on only when the top document's own load turned into it or at the
// player's gesture (which it spends: one click, one download), and only
// while its page has none waiting for its dialog. Admitted downloads take
// their turn for the save dialog: a hundred frames asking at once never
// stack a hundred dialogs. How a download is written is GtkDownload's.
#pragma once

#include <deque>
#include <string>

#include <webkit2/webkit2.h>

namespace zhost {

class GtkDownloadGate {
 public:
  GtkDownloadGate() = default;
  ~GtkDownloadGate() { Close(); }
  GtkDownloadGate(const GtkDownloadGate&) = delete;
  GtkDownloadGate& operator=(const GtkDownloadGate&) = delete;

  // Whether `download`, just started, may go on; admitted, its destination
  // is decided once its turn comes. Called before anyone else connects to it.
  bool Admit(WebKitDownload* download);
  // Lets go of every download, before they are cancelled.
  void Close();

 private:
  struct Waiting {
    WebKitDownload* download;  // a reference of its own
    WebKitWebView* view;       // the page that started it, never dereferenced
    bool asked = false;        // the engine asked for its destination
    std::string suggested;     // the name it suggested
  };

  // Gives the save dialog to the next download that asked for it.
  void Next();
  void Remove(WebKitDownload* download);

  // Signal handlers, named after their signals.
  static gboolean OnDecideDestination(WebKitDownload* download, gchar* suggested, gpointer self);
  static void OnCreatedDestination(WebKitDownload* download, gchar*, gpointer self);
  static void OnFailed(WebKitDownload* download, GError*, gpointer self);
  static void OnFinished(WebKitDownload* download, gpointer self);

  std::deque<Waiting> m_waiting;        // in the order they started
  WebKitDownload* m_turn = nullptr;     // the one whose save dialog is up
};

}  // namespace zhost
