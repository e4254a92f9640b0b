// The chrome's geometry as pure functions, by tables of the known figures.
#include <gtest/gtest.h>

#include "app/ChromeLayout.h"
#include "res/resource.h"

// Comparison and readable failure messages for the layout's records; local to
// this file (the dialog tests print rectangles through DialogFixture.h).
static bool operator==(const ChromePlacement& a, const ChromePlacement& b) {
  // Stands outside the unnamed namespace below because the test framework's templates find it
  // through the argument's own namespace. The id is compared too, so a right rectangle on the
  // wrong control still fails.
  return a.nID == b.nID && a.x == b.x && a.y == b.y && a.cx == b.cx && a.cy == b.cy;
}
// Without this the framework would print a mismatched record as raw bytes.
static void PrintTo(const ChromePlacement& p, std::ostream* os) {
  *os << "{id " << p.nID << ", " << p.x << ", " << p.y << ", " << p.cx << "x" << p.cy << "}";
}
namespace zhost {  // where RECT lives, for the test framework to find it
static void PrintTo(const RECT& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
}  // namespace zhost

namespace {

// Every figure of the chrome's layout, by window size. The dialog tests only
// check that the dialog applies ChromeLayout; the figures live here.
struct LayoutCase {
  const char* what;
  int W, H;
  // Literal figures, not computed ones, so an error in ChromeLayout's arithmetic cannot repeat
  // itself here.
  ChromeLayoutResult expected;
};

// Each control keeps its size in every row; only positions follow the window. IDC_MIN sits at W -
// 110, which gives 690 for 800, 40 for 150 and -10 for 100. IDC_VERSION keeps x 20 and takes only
// its y, H - 25, from the window. Negative figures are expected results, since nothing is clamped.
const LayoutCase kLayoutCases[] = {
    {"the normal size",
     800,
     600,
     {{
          {IDC_MIN, 690, 0, 34, 22},
          {IDC_MAX, 725, 0, 34, 22},
          {IDC_CLOSE, 760, 0, 34, 22},
          {IDC_LINE1, 759, 0, 1, 19},
          {IDC_LINE2, 724, 0, 1, 19},
          {IDC_GRIP, 790, 590, 8, 8},
          {IDC_VERSION, 20, 575, 100, 15},
          {IDC_BOSSKEY, 680, 575, 100, 15},
          {IDC_CLEAR_CACHE, 620, 10, 60, 20},
      },
      RECT{620, 10, 680, 30},
      {RECT{690, 0, 800, 22}, RECT{680, 575, 800, 600}, RECT{620, 10, 740, 30}}}},
    {"a window dragged larger",
     900,
     650,
     {{
          {IDC_MIN, 790, 0, 34, 22},
          {IDC_MAX, 825, 0, 34, 22},
          {IDC_CLOSE, 860, 0, 34, 22},
          {IDC_LINE1, 859, 0, 1, 19},
          {IDC_LINE2, 824, 0, 1, 19},
          {IDC_GRIP, 890, 640, 8, 8},
          {IDC_VERSION, 20, 625, 100, 15},
          {IDC_BOSSKEY, 780, 625, 100, 15},
          {IDC_CLEAR_CACHE, 720, 10, 60, 20},
      },
      RECT{720, 10, 780, 30},
      {RECT{790, 0, 900, 22}, RECT{780, 625, 900, 650}, RECT{720, 10, 840, 30}}}},
    {"maximized into a 1920x1040 work area",
     1920,
     1040,
     {{
          {IDC_MIN, 1810, 0, 34, 22},
          {IDC_MAX, 1845, 0, 34, 22},
          {IDC_CLOSE, 1880, 0, 34, 22},
          {IDC_LINE1, 1879, 0, 1, 19},
          {IDC_LINE2, 1844, 0, 1, 19},
          {IDC_GRIP, 1910, 1030, 8, 8},
          {IDC_VERSION, 20, 1015, 100, 15},
          {IDC_BOSSKEY, 1800, 1015, 100, 15},
          {IDC_CLEAR_CACHE, 1740, 10, 60, 20},
      },
      RECT{1740, 10, 1800, 30},
      {RECT{1810, 0, 1920, 22}, RECT{1800, 1015, 1920, 1040}, RECT{1740, 10, 1860, 30}}}},
    {"a narrow window: nothing is clamped, the clear-cache label leaves at the left",
     150,
     40,
     {{
          {IDC_MIN, 40, 0, 34, 22},
          {IDC_MAX, 75, 0, 34, 22},
          {IDC_CLOSE, 110, 0, 34, 22},
          {IDC_LINE1, 109, 0, 1, 19},
          {IDC_LINE2, 74, 0, 1, 19},
          {IDC_GRIP, 140, 30, 8, 8},
          {IDC_VERSION, 20, 15, 100, 15},
          {IDC_BOSSKEY, 30, 15, 100, 15},
          {IDC_CLEAR_CACHE, -30, 10, 60, 20},
      },
      RECT{-30, 10, 30, 30},
      {RECT{40, 0, 150, 22}, RECT{30, 15, 150, 40}, RECT{-30, 10, 90, 30}}}},
    {"a tiny window: the minimize button and the bottom texts leave too",
     100,
     20,
     {{
          {IDC_MIN, -10, 0, 34, 22},
          {IDC_MAX, 25, 0, 34, 22},
          {IDC_CLOSE, 60, 0, 34, 22},
          {IDC_LINE1, 59, 0, 1, 19},
          {IDC_LINE2, 24, 0, 1, 19},
          {IDC_GRIP, 90, 10, 8, 8},
          {IDC_VERSION, 20, -5, 100, 15},
          {IDC_BOSSKEY, -20, -5, 100, 15},
          {IDC_CLEAR_CACHE, -80, 10, 60, 20},
      },
      RECT{-80, 10, -20, 30},
      {RECT{-10, 0, 100, 22}, RECT{-20, -5, 100, 20}, RECT{-80, 10, 40, 30}}}},
};

TEST(ChromeLayoutTest, PlacesEveryControlAndRepaintAreaForEachWindowSize) {
  for (const LayoutCase& c : kLayoutCases) {
    // Scoped to one pass of the loop, so each failure names the window size it belongs to.
    SCOPED_TRACE(::testing::Message() << c.W << "x" << c.H << ", " << c.what);
    const ChromeLayoutResult got = ChromeLayout(c.W, c.H);
    // In the order the dialog applies them.
    for (int i = 0; i < ChromeLayoutResult::kPlacements; ++i)
      EXPECT_EQ(got.placements[i], c.expected.placements[i]) << "placement " << i;
    // This rectangle is the IDC_CLEAR_CACHE placement given as edges: x 620 and width 60 become
    // 620 to 680. The third repaint area starts at the same corner but runs 60 pixels further
    // right, to 740.
    EXPECT_EQ(got.rcClearCache, c.expected.rcClearCache);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got.repaint[i], c.expected.repaint[i]) << "repaint area " << i;
  }
}

// The window covers x 100 to 899 and y 100 to 699; its right and bottom figures are exclusive. The
// last three pixels on those two sides resize: x 897 hits, 896 does not, and 900 is already
// outside. Where both bands meet, the corner code wins. The left and top edges give 0.
TEST(ChromeLayoutTest, ResizeHitTestZones) {
  struct Case {
    int x, y, hit;
  } cases[] = {
      {897, 697, HTBOTTOMRIGHT}, {899, 699, HTBOTTOMRIGHT}, {897, 100, HTRIGHT}, {899, 696, HTRIGHT},
      {100, 697, HTBOTTOM},      {896, 699, HTBOTTOM},      {896, 696, 0},      {900, 650, 0},
      {650, 700, 0},             {100, 100, 0},             {101, 400, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ResizeHitTest(100, 100, 900, 700, c.x, c.y), c.hit) << c.x << "," << c.y;
}

// Unlike the hit test, the cursor zones take in the left and top edges as well: x 102 still shows
// the west-east cursor. The top zone stops short of the right corner: at y 101, x 771 has a cursor
// and 772, which is 900 - 128, has none.
TEST(ChromeLayoutTest, SizingCursorZones) {
  struct Case {
    int x, y;
    // 0 where no sizing cursor applies, in the middle of the window as well as just past its right
    // edge.
    UINT cursor;
  } cases[] = {
      {100, 100, IDC_SIZENWSE_ID}, {898, 698, IDC_SIZENWSE_ID}, {100, 699, IDC_SIZENESW_ID},
      {899, 100, IDC_SIZENESW_ID}, {771, 101, IDC_SIZENS_ID},   {500, 698, IDC_SIZENS_ID},
      {772, 101, 0},               {102, 400, IDC_SIZEWE_ID},   {898, 400, IDC_SIZEWE_ID},
      {500, 400, 0},               {900, 400, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SizingCursor(100, 100, 900, 700, c.x, c.y), c.cursor) << c.x << "," << c.y;
}

}  // namespace
