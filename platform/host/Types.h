// The small types that cross the boundary between the layer and a host, in
// both directions. Plain data, no dependency on the rest of the layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zhost {

struct Point {
  std::int32_t x;
  std::int32_t y;
};

// Left and top inclusive, right and bottom exclusive.
struct Rect {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};

inline bool operator==(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

// 0x00BBGGRR.
using Color = std::uint32_t;

// A picture in memory: 32-bit premultiplied ARGB, top row first (cairo's layout).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  bool Empty() const { return width <= 0 || height <= 0; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
using PicturePtr = std::shared_ptr<const Picture>;

// The layer's handle of the window an object serves: for tests and
// diagnostics only, never dereferenced.
using WindowId = const void*;

enum class SurfaceState { Hidden, Normal, Minimized, Maximized };

// What the user or the window manager did to a surface.
enum class SurfaceChange {
  Placed,     // moved or sized
  Minimized,  // minimized
  Restored,   // brought back from minimized
};

// The edge or corner an interactive resize follows.
enum class ResizeEdge { Left, Right, Top, TopLeft, TopRight, Bottom, BottomLeft, BottomRight };

enum class CursorShape { Arrow, Hand, SizeWE, SizeNS, SizeNWSE, SizeNESW };

enum class MouseKind { Move, LeftDown, LeftUp, LeftDouble, RightDown, RightUp, Leave };

// MenuWanted: a notification area that draws the icon's menu itself wants
// the program's menu; the layer answers it as a right press, and the host
// takes the menu call that follows (Shell::PopupMenu) for that notification
// area instead of showing it.
enum class TrayEvent { LeftDown, LeftUp, LeftDouble, RightDown, RightUp, Move, MenuWanted };

struct BoxType {
  enum class Buttons { Ok, OkCancel, YesNo };
  enum class Icon { None, Error, Question, Warning, Information };
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
  bool operator==(const BoxType&) const = default;
};

enum class BoxAnswer { Ok, Cancel, Yes, No };

struct MenuItem {
  unsigned command = 0;  // 0 for a separator
  std::u16string text;
};

// Key codes: the virtual-key numbering (Escape 0x1B, Return 0x0D, 'A' 0x41,
// F1 0x70 ...), which the layer's keyboard messages carry unchanged; keys
// without a code of their own get one above 0xFFFF.
using KeyCode = unsigned;

}  // namespace zhost
