/*
 * Keeps the stamps of recent key events in a queue, oldest dropped first, and the held keys in a
 * set.
 */
#include "GtkKeyCopies.h"

#include <algorithm>

namespace zhost {

bool GtkKeyCopies::First(const GdkEventKey* event) {
  Stamp stamp{event->type, event->time, event->hardware_keycode, event->state};
  if (std::find(m_recent.begin(), m_recent.end(), stamp) != m_recent.end()) return false;
  m_recent.push_back(stamp);
  if (m_recent.size() > kRecentKeys) m_recent.pop_front();
  return true;
}

bool GtkKeyCopies::Repeat(unsigned vk, bool down) {
  // The insert fails when the key is already down.
  if (down) return !m_keysDown.insert(vk).second;
  m_keysDown.erase(vk);
  return false;
}

}  // namespace zhost
