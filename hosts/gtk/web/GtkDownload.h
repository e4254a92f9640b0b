// One download of the web engine: asks where to save it with the desktop's
// save dialog, writes to a temporary file beside the chosen one, shows its
// progress in a window of its own and renames the file onto the chosen name
// only once it is known complete (DownloadVerdict). A cancelled, failed or
// broken download leaves nothing; one that cannot be checked never
// replaces a file.
#pragma once

#include <functional>
#include <string>

#include "GtkDownloadWindow.h"

#include <webkit2/webkit2.h>

namespace zhost {

class GtkDownload final : private GtkDownloadWindow::Events {
 public:
  // Whether the engine may save what `uri` brings: http, https, blob and data only.
  static bool Allowed(const char* uri);

  // `owner` (may be null) owns the dialogs; `done` is called once the
  // download ended and its window was closed (or never shown).
  GtkDownload(WebKitDownload* download, GtkWindow* owner, std::function<void(GtkDownload*)> done);
  // Cancels a download still running and removes what it wrote.
  ~GtkDownload();
  GtkDownload(const GtkDownload&) = delete;
  GtkDownload& operator=(const GtkDownload&) = delete;

 private:
  enum class State { Asking, Running, Ended };

  void Choose(const char* suggested);
  void CloseChooser();
  void Start(const std::string& path);
  void End(const std::string& text);
  // A finished download nothing can check: it takes the chosen name only
  // when no file is there, else a free name beside it.
  void KeepUnverified(guint64 size);
  void Discard();

  // GtkDownloadWindow::Events.
  void OnCancelPressed() override;
  void OnClosePressed() override;

  // Signal handlers, named after their signals.
  static gboolean OnDecideDestination(WebKitDownload*, gchar* suggested, gpointer self);
  static void OnResponse(GtkNativeDialog*, gint response, gpointer self);
  static void OnReceivedData(WebKitDownload*, guint64, gpointer self);
  static void OnFailed(WebKitDownload*, GError* error, gpointer self);
  static void OnFinished(WebKitDownload*, gpointer self);

  WebKitDownload* m_download;
  GtkWindow* m_owner;  // weak: cleared when the main window goes
  std::function<void(GtkDownload*)> m_done;
  State m_state = State::Asking;
  GtkFileChooserNative* m_chooser = nullptr;
  GtkDownloadWindow* m_window = nullptr;
  std::string m_name = "下载";  // of the file, as the window shows it
  std::string m_path;     // the chosen file
  std::string m_partial;  // the temporary file beside it, while there is one
  bool m_failed = false;
};

}  // namespace zhost
