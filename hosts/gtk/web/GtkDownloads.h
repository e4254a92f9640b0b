// The downloads of the program's web context. They belong to the program,
// not to the tab that started them: closing the tab leaves them running,
// closing the program cancels them and removes what they wrote.
#pragma once

#include <memory>
#include <vector>

#include "GtkDownloadGate.h"

#include <webkit2/webkit2.h>

namespace zhost {

class GtkDownload;

class GtkDownloads {
 public:
  GtkDownloads();
  ~GtkDownloads();
  GtkDownloads(const GtkDownloads&) = delete;
  GtkDownloads& operator=(const GtkDownloads&) = delete;

  // Takes the downloads `context` starts from now on.
  void Watch(WebKitWebContext* context);

 private:
  void Done(GtkDownload* download);

  // Signal handlers, named after their signals.
  static void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer self);
  static gboolean OnSweep(gpointer self);

  WebKitWebContext* m_context = nullptr;
  GtkDownloadGate m_gate;
  std::vector<std::unique_ptr<GtkDownload>> m_downloads;
  std::vector<GtkDownload*> m_done;  // to be let go of once their signal has returned
  guint m_sweep = 0;
};

}  // namespace zhost
