/*
 * Computes where the window's own controls go for a given size, and tells which sizing edge or
 * corner a point lies on. OnSize applies the layout, while OnNcHitTest and OnSetCursor pass the
 * window rectangle and the cursor position to the two hit functions.
 */
#include "ChromeLayout.h"

#include "../res/resource.h"

namespace {
constexpr int RESIZE_BORDER = 3;
constexpr int TOP_CURSOR_GAP = 128;

bool In(int left, int top, int right, int bottom, int x, int y) {
  RECT rc{left, top, right, bottom};
  // PtInRect leaves out the right and bottom edges, so the 3-pixel strip at R = 1000 covers x 997
  // to 999.
  return PtInRect(&rc, POINT{x, y}) != FALSE;
}
}  // namespace

ChromeLayoutResult ChromeLayout(int W, int H) {
  // With W = 1000 the buttons span x 890 to 923, 925 to 958 and 960 to 993, and the separators
  // fill the one-pixel gaps at 924 and 959.
  return ChromeLayoutResult{
      {
          {IDC_MIN, W - 110, 0, 34, 22},
          {IDC_MAX, W - 75, 0, 34, 22},
          {IDC_CLOSE, W - 40, 0, 34, 22},
          {IDC_LINE1, W - 41, 0, 1, 19},
          {IDC_LINE2, W - 76, 0, 1, 19},
          {IDC_GRIP, W - 10, H - 10, 8, 8},
          {IDC_VERSION, 20, H - 25, 100, 15},
          {IDC_BOSSKEY, W - 120, H - 25, 100, 15},
          {IDC_CLEAR_CACHE, W - 180, 10, 60, 20},
      },
      RECT{W - 180, 10, W - 120, 30},
      {RECT{W - 110, 0, W, 22}, RECT{W - 120, H - 25, W, H}, RECT{W - 180, 10, W - 60, 30}},
  };
}

int ResizeHitTest(int L, int T, int R, int B, int x, int y) {
  // The corner lies inside both edge strips, so it must be tested first.
  if (In(R - RESIZE_BORDER, B - RESIZE_BORDER, R, B, x, y)) return HTBOTTOMRIGHT;
  if (In(R - RESIZE_BORDER, T, R, B, x, y)) return HTRIGHT;
  if (In(L, B - RESIZE_BORDER, R, B, x, y)) return HTBOTTOM;
  return 0;
}

UINT SizingCursor(int L, int T, int R, int B, int x, int y) {
  const int e = RESIZE_BORDER;
  if (In(L, T, L + e, T + e, x, y)) return IDC_SIZENWSE_ID;
  if (In(R - e, B - e, R, B, x, y)) return IDC_SIZENWSE_ID;
  if (In(L, B - e, L + e, B, x, y)) return IDC_SIZENESW_ID;
  if (In(R - e, T, R, T + e, x, y)) return IDC_SIZENESW_ID;
  if (In(L, T, R - TOP_CURSOR_GAP, T + e, x, y)) return IDC_SIZENS_ID;
  if (In(L, B - e, R, B, x, y)) return IDC_SIZENS_ID;
  if (In(L, T, L + e, B, x, y)) return IDC_SIZEWE_ID;
  if (In(R - e, T, R, B, x, y)) return IDC_SIZEWE_ID;
  return 0;
}
