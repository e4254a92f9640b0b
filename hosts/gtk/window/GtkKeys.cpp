/*
 * Turns a GDK key event into a virtual-key code in two steps. VirtualKeyOf decides which keyval
 * stands for the key, mostly the one it has without modifiers, and CodeOfKeyval maps that keyval
 * to a number by ranges first and single keys after.
 */
#include "GtkKeys.h"

namespace zhost {

namespace {

// Keys past the virtual-key range: never mistaken for a code the program knows.
constexpr unsigned kOtherKeys = 0x10000;

unsigned CodeOfKeyval(guint keyval) {
  // Both cases give the capital's code: c and C are each 'A' + 2, which is 0x43.
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return 'A' + (keyval - GDK_KEY_a);
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return 'A' + (keyval - GDK_KEY_A);
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return '0' + (keyval - GDK_KEY_0);
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return 0x70 + (keyval - GDK_KEY_F1);
  // Keypad digits have codes apart from the digit row: keypad 7 gives 0x67, while the 7 above the
  // letters gives 0x37.
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return 0x60 + (keyval - GDK_KEY_KP_0);
  switch (keyval) {
    case GDK_KEY_BackSpace: return 0x08;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: return 0x09;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: return 0x0D;
    // Left and right modifiers share one code, so holding both counts as one key.
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R: return 0x10;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R: return 0x11;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
    case GDK_KEY_Meta_L:
    case GDK_KEY_Meta_R: return 0x12;
    case GDK_KEY_Pause: return 0x13;
    case GDK_KEY_Caps_Lock: return 0x14;
    case GDK_KEY_Escape: return 0x1B;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space: return 0x20;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up: return 0x21;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down: return 0x22;
    case GDK_KEY_End:
    case GDK_KEY_KP_End: return 0x23;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home: return 0x24;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return 0x25;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return 0x26;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return 0x27;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return 0x28;
    case GDK_KEY_Print: return 0x2C;
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert: return 0x2D;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: return 0x2E;
    case GDK_KEY_Super_L: return 0x5B;
    case GDK_KEY_Super_R: return 0x5C;
    case GDK_KEY_Menu: return 0x5D;
    case GDK_KEY_KP_Multiply: return 0x6A;
    case GDK_KEY_KP_Add: return 0x6B;
    case GDK_KEY_KP_Subtract: return 0x6D;
    case GDK_KEY_KP_Decimal: return 0x6E;
    case GDK_KEY_KP_Divide: return 0x6F;
    case GDK_KEY_Num_Lock: return 0x90;
    case GDK_KEY_Scroll_Lock: return 0x91;
    case GDK_KEY_semicolon: return 0xBA;
    case GDK_KEY_equal: return 0xBB;
    case GDK_KEY_comma: return 0xBC;
    case GDK_KEY_minus: return 0xBD;
    case GDK_KEY_period: return 0xBE;
    case GDK_KEY_slash: return 0xBF;
    case GDK_KEY_grave: return 0xC0;
    case GDK_KEY_bracketleft: return 0xDB;
    case GDK_KEY_backslash: return 0xDC;
    case GDK_KEY_bracketright: return 0xDD;
    case GDK_KEY_apostrophe: return 0xDE;
    // The low 16 bits keep unlisted keys apart: e with an acute accent, keyval 0xE9, gives
    // 0x100E9.
    default: return kOtherKeys + (keyval & 0xFFFF);
  }
}

}  // namespace

unsigned VirtualKeyOf(const GdkEventKey* event) {
  // The key's meaning without modifiers (group 0, level 0): Shift+1 stays '1'.
  guint base = 0;
  // The event must carry its window, whose display picks the keymap.
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
  // Group 0 is the first keyboard layout, so a key keeps that layout's code while a second one is
  // active. Without a translation the event's own keyval, modifiers included, has to do.
  if (keymap != nullptr &&
      gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, static_cast<GdkModifierType>(0), 0,
                                          &base, nullptr, nullptr, nullptr) &&
      base != GDK_KEY_VoidSymbol) {
    // The keypad follows Num Lock, as its codes do elsewhere.
    bool keypad = base >= GDK_KEY_KP_Space && base <= GDK_KEY_KP_9;
    // At level 0 a keypad key usually has its navigation meaning, so base alone would give Home
    // for keypad 7 even with Num Lock on. The event's keyval has Num Lock applied: 0x67 with it
    // on, 0x24 with it off.
    return CodeOfKeyval(keypad ? event->keyval : base);
  }
  return CodeOfKeyval(event->keyval);
}

}  // namespace zhost
