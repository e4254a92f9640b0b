// The one mapping of layer pixels to a display's device pixels, and the main
// window drawn at 1.5x and 2x with the art made for those scales.
#include <cstdlib>
#include <string>

#include "DialogFixture.h"
#include "Resources.h"
#include "host/PixelScale.h"
#include "res/resource.h"

using zhost::PixelScale;

TEST(PixelScaleTest, EveryDevicePixelLiesInTheLayerPixelWhoseEdgesHoldIt) {
  for (int dpi : {96, 120, 144, 168, 192, 240}) {
    PixelScale scale(dpi);
    for (int d = -300; d < 300; ++d) {
      int k = scale.ToLayer(d);
      EXPECT_LE(scale.ToDevice(k), d) << dpi << " " << d;
      EXPECT_LT(d, scale.ToDevice(k + 1)) << dpi << " " << d;
    }
    for (int e = -200; e < 200; ++e) EXPECT_EQ(scale.EdgeToLayer(scale.ToDevice(e)), e) << dpi << " " << e;
  }
  // Halves round up: a 34-pixel button at 1.5x is 51 device pixels wherever it lies.
  EXPECT_EQ(PixelScale(144).ToDevice(3), 5);
  EXPECT_EQ(PixelScale(144).ToDevice(884) - PixelScale(144).ToDevice(850), 51);
  EXPECT_EQ(PixelScale(192).ToLayer(1987), 993);  // the outermost device column of a 994-pixel window
}

TEST(PixelScaleTest, ArtIsTheOneForTheScaleOrTheNearestLarger) {
  DibPtr close = zplat::FindBitmap(IDB_CLOSE_NORMAL);
  ASSERT_TRUE(close);
  ASSERT_EQ(close->scaled.size(), 2u);
  struct Case {
    int dpi, artDpi, width;
  };
  for (Case c : {Case{96, 96, 34}, Case{120, 144, 51}, Case{144, 144, 51}, Case{168, 192, 68}, Case{192, 192, 68},
                 Case{288, 192, 68}}) {
    int artDpi = 0;
    const zhost::Picture& art = PixelScale(c.dpi).ArtFor(*close, &artDpi);
    EXPECT_EQ(artDpi, c.artDpi) << c.dpi;
    EXPECT_EQ(art.width, c.width) << c.dpi;
  }
}

namespace {

// How many pixels of a device rectangle of the picture equal the art's.
int SameAsArt(zhost::HeadlessDriver& host, HWND top, int left, int top_, const zhost::Picture& art) {
  int same = 0;
  for (int y = 0; y < art.height; ++y)
    for (int x = 0; x < art.width; ++x) {
      std::uint32_t px = art.At(x, y);
      COLORREF want = RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
      same += host.Pixel(top, left + x, top_ + y) == want;
    }
  return same;
}

// Rows of a device rectangle that hold a pixel of `colour`.
int InkRows(zhost::HeadlessDriver& host, HWND top, const zhost::Rect& rc, COLORREF background) {
  int rows = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      if (host.Pixel(top, x, y) != background) {
        ++rows;
        break;
      }
  return rows;
}

}  // namespace

using ScaleTest = DialogTest;

TEST_F(ScaleTest, TheWindowIsDrawnAtTheScaleFromItsArt) {
  const CRect rc = [&] {
    CRect r;
    dlg->GetWindowRect(&r);
    return r;
  }();
  const int W = rc.Width(), H = rc.Height();
  DibPtr close = zplat::FindBitmap(IDB_CLOSE_NORMAL);
  ASSERT_TRUE(close);
  host.Render(Top());
  // The navigation links' row, right of the logo.
  int inkAt1x = InkRows(host, Top(), zhost::Rect{110, 5, 300, 40}, RGB(54, 190, 250));
  ASSERT_GT(inkAt1x, 8);
  for (int dpi : {144, 192}) {
    host.SetDpi(dpi);
    PixelScale scale(dpi);
    cairo_surface_t* picture = host.Render(Top());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(picture), scale.ToDevice(W)) << dpi;
    EXPECT_EQ(cairo_image_surface_get_height(picture), scale.ToDevice(H)) << dpi;
    // The close button is its art for the scale, pixel for pixel (the
    // window keeps the focus off it: its normal picture).
    int artDpi = 0;
    const zhost::Picture& art = scale.ArtFor(*close, &artDpi);
    ASSERT_EQ(artDpi, dpi);
    EXPECT_EQ(SameAsArt(host, Top(), scale.ToDevice(W - 40), 0, art), art.width * art.height) << dpi;
    // Text at the scaled size: its ink is about that many times taller.
    int ink = InkRows(host, Top(), scale.ToDevice(zhost::Rect{110, 5, 300, 40}), RGB(54, 190, 250));
    EXPECT_NEAR(ink, inkAt1x * scale.Factor(), 2 * scale.Factor()) << dpi;
    if (const char* dir = std::getenv("ZIMBREL_SNAPSHOT_DIR"))
      host.SavePng(Top(), std::string(dir) + "/zimbrel-snapshot-" + std::to_string(dpi) + ".png");
  }
}
