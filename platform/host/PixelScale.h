// How a host maps the layer's pixels (96 per inch, whatever the display) to
// the device pixels of one surface, and back. Every host draws and takes
// input through this one mapping, so that pictures of the same window agree
// between hosts at every scale and input lands where the drawing is.
#pragma once

#include "Types.h"

namespace zhost {

class PixelScale {
 public:
  static constexpr int kBaseDpi = 96;

  // Device pixels per inch; below 96 counts as 96.
  explicit PixelScale(int dpi = kBaseDpi) : m_dpi(dpi < kBaseDpi ? kBaseDpi : dpi) {}
  static PixelScale OfFactor(int factor) { return PixelScale(factor * kBaseDpi); }

  int Dpi() const { return m_dpi; }
  bool Unit() const { return m_dpi == kBaseDpi; }
  double Factor() const { return static_cast<double>(m_dpi) / kBaseDpi; }

  // The device edge of a layer edge: v * dpi / 96, halves rounded up. A
  // layer rectangle covers the device pixels between its mapped edges, so
  // neighbouring rectangles meet without a gap or an overlap.
  int ToDevice(int v) const { return FloorDiv(v * m_dpi + kBaseDpi / 2, kBaseDpi); }
  Rect ToDevice(const Rect& r) const {
    return Rect{ToDevice(r.left), ToDevice(r.top), ToDevice(r.right), ToDevice(r.bottom)};
  }
  Point ToDevice(Point p) const { return Point{ToDevice(p.x), ToDevice(p.y)}; }

  // The layer pixel a device pixel lies in: exactly the one whose mapped
  // rectangle holds it.
  int ToLayer(int device) const { return CeilDiv((2 * device + 1) * (kBaseDpi / 2), m_dpi) - 1; }
  Point ToLayer(Point p) const { return Point{ToLayer(p.x), ToLayer(p.y)}; }
  // A device edge or size (of a window, say) in layer pixels, the nearest:
  // the edges ToDevice makes come back as they were.
  int EdgeToLayer(int device) const { return FloorDiv(device * kBaseDpi + m_dpi / 2, m_dpi); }

  // The art of a picture for this scale: the one drawn for this scale or the
  // nearest larger one, else the largest there is. `artDpi` tells which.
  const Picture& ArtFor(const Picture& picture, int* artDpi) const {
    const Picture* best = &picture;
    int bestDpi = kBaseDpi;
    for (const auto& [dpi, art] : picture.scaled) {
      if (!art || art->Empty()) continue;
      if (bestDpi >= m_dpi) break;  // smallest first: the first at or above this scale
      best = art.get();
      bestDpi = dpi;
    }
    if (artDpi != nullptr) *artDpi = bestDpi;
    return *best;
  }

 private:
  static int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
  static int CeilDiv(int a, int b) { return -FloorDiv(-a, b); }
  int m_dpi;
};

}  // namespace zhost
