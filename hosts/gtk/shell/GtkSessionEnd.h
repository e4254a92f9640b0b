// The desktop's session end and a terminal's Ctrl+C (SIGTERM, SIGHUP,
// SIGINT): the program closes in order, as its close does without the
// question, instead of dying where it stands. A second signal while it
// closes ends it at once.
#pragma once

#include <functional>

#include <glib.h>

namespace zhost {

class GtkSessionEnd {
 public:
  explicit GtkSessionEnd(std::function<void()> ended);
  ~GtkSessionEnd();
  GtkSessionEnd(const GtkSessionEnd&) = delete;
  GtkSessionEnd& operator=(const GtkSessionEnd&) = delete;

 private:
  static gboolean OnSignal(gpointer self);

  std::function<void()> m_ended;
  bool m_ending = false;
  guint m_sources[3] = {};
};

}  // namespace zhost
