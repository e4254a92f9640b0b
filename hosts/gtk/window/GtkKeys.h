// Virtual-key codes of GDK key events, as the layer's keyboard messages carry them.
#pragma once

#include <gdk/gdk.h>

namespace zhost {

// The code of the physical key (its unshifted meaning), so that a key keeps
// one code whatever the modifiers; keys without a code of their own get a
// stable one above the virtual-key range.
unsigned VirtualKeyOf(const GdkEventKey* event);

}  // namespace zhost
