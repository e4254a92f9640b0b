// The key events a window has handled lately, and the keys held down: WebKit
// hands keys its page did not take back to the window a second time, when
// the page has answered, perhaps after later events.
#pragma once

#include <cstddef>
#include <deque>
#include <set>

#include <gdk/gdk.h>

namespace zhost {

class GtkKeyCopies {
 public:
  // False for the copy of an event already delivered; true the first time.
  bool First(const GdkEventKey* event);
  // Whether a key down of `vk` is an auto-repeat; a key up lets it go.
  bool Repeat(unsigned vk, bool down);
  // Keys released while another window has the focus are never seen.
  void FocusLost() { m_keysDown.clear(); }

 private:
  // More than a page's answer can lag behind, even under auto-repeat.
  static constexpr std::size_t kRecentKeys = 64;
  struct Stamp {
    GdkEventType type;
    guint32 time;
    guint16 keycode;
    guint state;
    bool operator==(const Stamp&) const = default;
  };
  std::deque<Stamp> m_recent;
  std::set<unsigned> m_keysDown;
};

}  // namespace zhost
