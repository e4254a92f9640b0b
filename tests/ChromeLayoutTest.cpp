// The chrome's geometry as pure functions, by tables of the known figures.
#include <gtest/gtest.h>

#include "app/ChromeLayout.h"
#include "res/resource.h"

namespace {

TEST(ChromeLayoutTest, PlacesEverythingForAnEightHundredBySixHundredWindow) {
  ChromeLayoutResult r = ChromeLayout(800, 600);
  const ChromePlacement expected[] = {
      {IDC_MIN, 690, 0, 34, 22},     {IDC_MAX, 725, 0, 34, 22},       {IDC_CLOSE, 760, 0, 34, 22},
      {IDC_LINE1, 759, 0, 1, 19},    {IDC_LINE2, 724, 0, 1, 19},      {IDC_GRIP, 790, 590, 8, 8},
      {IDC_VERSION, 20, 575, 100, 15}, {IDC_BOSSKEY, 680, 575, 100, 15}, {IDC_CLEAR_CACHE, 620, 10, 60, 20},
  };
  for (int i = 0; i < ChromeLayoutResult::kPlacements; ++i) {
    const ChromePlacement& got = r.placements[i];
    const ChromePlacement& want = expected[i];
    EXPECT_EQ(got.nID, want.nID) << i;
    EXPECT_EQ((RECT{got.x, got.y, got.cx, got.cy}), (RECT{want.x, want.y, want.cx, want.cy})) << want.nID;
  }
  EXPECT_EQ(r.rcClearCache, (RECT{620, 10, 680, 30}));
  EXPECT_EQ(r.repaint[0], (RECT{690, 0, 800, 22}));
  EXPECT_EQ(r.repaint[1], (RECT{680, 575, 800, 600}));
  EXPECT_EQ(r.repaint[2], (RECT{620, 10, 740, 30}));
}

TEST(ChromeLayoutTest, ClampsNothingInANarrowWindow) {
  ChromeLayoutResult r = ChromeLayout(150, 40);
  EXPECT_EQ(r.placements[0].x, 40);    // minimize
  EXPECT_EQ(r.placements[8].x, -30);   // clear-cache label
  EXPECT_EQ(r.placements[6].y, 15);    // version text
  EXPECT_EQ(r.repaint[2].left, -30);
  EXPECT_EQ(ChromeLayout(100, 20).placements[0].x, -10);
}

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

TEST(ChromeLayoutTest, SizingCursorZones) {
  struct Case {
    int x, y;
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
