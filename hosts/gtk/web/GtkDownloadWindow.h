// The small window of one download, owned by the main window: the file's
// name, a progress bar with the bytes received so far, and one button that
// cancels the download while it runs and closes the window once it ended.
#pragma once

#include <cstdint>
#include <string>

#include <gtk/gtk.h>

namespace zhost {

class GtkDownloadWindow {
 public:
  class Events {
   public:
    virtual void OnCancelPressed() = 0;  // the button, or the window closed, while the download runs
    virtual void OnClosePressed() = 0;   // the same once it ended
   protected:
    ~Events() = default;
  };

  // `owner` may be null.
  GtkDownloadWindow(GtkWindow* owner, const std::string& fileName, Events& events);
  ~GtkDownloadWindow();
  GtkDownloadWindow(const GtkDownloadWindow&) = delete;
  GtkDownloadWindow& operator=(const GtkDownloadWindow&) = delete;

  // `total` 0: the size is not known.
  void ShowProgress(std::uint64_t received, std::uint64_t total);
  // The download ended: `text` says how, in plain words.
  void ShowEnd(const std::string& text);

 private:
  // Signal handlers, named after their signals.
  static void OnClicked(GtkButton*, gpointer self);
  static gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);

  void Press();

  Events& m_events;
  GtkWidget* m_window;
  GtkWidget* m_bar;
  GtkWidget* m_status;
  GtkWidget* m_button;
  bool m_ended = false;
};

}  // namespace zhost
