// The geometry of the window chrome as pure functions of the window's size
// and rectangle; the dialog's handlers only apply them.
#pragma once

#include "Afx.h"

struct ChromePlacement {
  int nID;  // control id: the caption buttons, separators, grip, texts, clear-cache label
  int x, y, cx, cy;
};

struct ChromeLayoutResult {
  static constexpr int kPlacements = 9;
  ChromePlacement placements[kPlacements];  // in the order they are applied
  RECT rcClearCache;                        // where the clear-cache label ends up
  RECT repaint[3];                          // areas marked for repainting, in order
};

// Placements and repaint areas for a window of width W and height H. Nothing is clamped.
ChromeLayoutResult ChromeLayout(int W, int H);

// HTBOTTOMRIGHT, HTRIGHT, HTBOTTOM, or 0 when the point is in no sizing zone.
int ResizeHitTest(int L, int T, int R, int B, int x, int y);

// The system cursor id of the sizing zone holding the point, or 0.
UINT SizingCursor(int L, int T, int R, int B, int x, int y);
