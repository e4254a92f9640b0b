#include "GtkSessionEnd.h"

#include <csignal>

#include <glib-unix.h>

namespace zhost {

namespace {
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
}

GtkSessionEnd::GtkSessionEnd(std::function<void()> ended) : m_ended(std::move(ended)) {
  for (int i = 0; i < 3; ++i) m_sources[i] = g_unix_signal_add(kSignals[i], OnSignal, this);
}

GtkSessionEnd::~GtkSessionEnd() {
  for (guint source : m_sources)
    if (source != 0) g_source_remove(source);
}

gboolean GtkSessionEnd::OnSignal(gpointer self) {
  auto* end = static_cast<GtkSessionEnd*>(self);
  if (end->m_ending) {
    // Whatever holds the close up, the sender insists: end now, as the
    // signal would have without us. Stored cookies are already on disk.
    std::signal(SIGTERM, SIG_DFL);
    std::raise(SIGTERM);
  }
  end->m_ending = true;
  end->m_ended();
  return G_SOURCE_CONTINUE;
}

}  // namespace zhost
