// What a window's placement does to its window and asks of it: the GTK
// surface carries it out, the placement test records it.
#pragma once

#include <string>

#include "host/Types.h"

namespace zhost {

class PlacementActions {
 public:
  // The toolkit's place and size of the window (carried out when it maps, or
  // asked of the window manager while mapped).
  virtual void Move(Point screen) = 0;
  virtual void Resize(int width, int height) = 0;
  // A new size asked of the window system itself, past the toolkit's memory
  // of what it asked already.
  virtual void ResizeNow(int width, int height) = 0;
  virtual void Map() = 0;
  virtual void Unmap() = 0;
  virtual void Present() = 0;
  virtual void Iconify() = 0;
  virtual void Deiconify() = 0;
  virtual void Maximize() = 0;
  virtual void Unmaximize() = 0;
  // Placement::FirstFrame once the window's next frame is in.
  virtual void AwaitFirstFrame() = 0;
  // Placement::Settled after `ms`, anew at each call; none after StopSettle.
  virtual void Settle(unsigned ms) = 0;
  virtual void StopSettle() = 0;
  // The startup notification id the next presentation carries.
  virtual void SetStartupId(const std::string& id) = 0;
  // A page covers the screen: the window is its own, not the layer's.
  virtual bool HeldByPage() const = 0;
  virtual void EndPageHold() = 0;
  virtual bool Mapped() const = 0;
  // The window system's own maximize.
  virtual bool Maximized() const = 0;
  // The layer is told: the window lies at `screenRect` after `change`.
  virtual void Changed(const Rect& screenRect, SurfaceChange change) = 0;
  // The work area, as the window system showed it.
  virtual void SetWorkArea(const Rect& rect) = 0;

 protected:
  ~PlacementActions() = default;
};

}  // namespace zhost
