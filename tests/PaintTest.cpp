// What the main window looks like, and that painting leaves nothing behind.
#include <cstdlib>

#include "DialogFixture.h"
#include "WinApi.h"
#include "controls/StaticEx.h"
#include "private/WindowSystem.h"

namespace {

constexpr COLORREF kSky = RGB(54, 190, 250);

bool Near(COLORREF a, COLORREF b, int tolerance = 12) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Records the pictures drawn, to check where the minimized icon goes.
class RecordingPainter : public zhost::Painter {
 public:
  void PushClip(const RECT&) override {}
  void PopClip() override {}
  void FillRect(const RECT&, COLORREF) override {}
  void FillPattern(const RECT&, const zhost::Picture&, POINT) override {}
  void StretchPicture(const RECT& dst, const zhost::Picture& src, const RECT&) override {
    drawn.push_back({dst, src.width});
  }
  void DrawText(const std::u16string&, const RECT&, const zhost::FontSpec&, COLORREF, unsigned) override {}
  struct Drawn {
    RECT dst;
    int width;
  };
  std::vector<Drawn> drawn;
};

using PaintTest = DialogTest;

TEST_F(PaintTest, TheClientAreaIsTheBackgroundStretchedAtAnySize) {
  for (auto [w, h] : {std::pair{300, 200}, std::pair{1000, 700}}) {
    Resize(w, h);
    RecordingPainter painter;
    zplat::WindowSystem::Get().OnPaint(Top(), painter, RECT{0, 0, w, h});
    ASSERT_FALSE(painter.drawn.empty());
    EXPECT_EQ(painter.drawn.front().dst, (RECT{0, 0, w, h}));
    EXPECT_EQ(painter.drawn.front().width, 16);  // bitmap 133, the background tile
    // Free surface between the controls shows the sky blue.
    for (POINT p : {POINT{2, 2}, POINT{90, 45}, POINT{w / 2, 30}, POINT{w - 5, 45}})
      EXPECT_EQ(host.Pixel(Top(), p.x, p.y), kSky) << w << " " << p.x << "," << p.y;
  }
}

TEST_F(PaintTest, RepeatedPaintsLeaveNoGraphicsObjectBehind) {
  host.Render(Top());
  size_t before = zplat::GdiObjectCount();
  for (int i = 0; i < 5; ++i) {
    dlg->Invalidate();
    host.Render(Top());
  }
  EXPECT_EQ(zplat::GdiObjectCount(), before);
}

TEST_F(PaintTest, AMinimizedWindowDrawsItsIconCentred) {
  struct Case {
    int size, at;
  } cases[] = {{36, 2}, {37, 3}};
  for (const Case& c : cases) {
    Resize(c.size, c.size);
    dlg->ShowWindow(SW_SHOWMINIMIZED);
    RecordingPainter painter;
    zplat::WindowSystem::Get().OnPaint(Top(), painter, RECT{0, 0, c.size, c.size});
    ASSERT_FALSE(painter.drawn.empty());
    const auto& icon = painter.drawn.front();  // the dialog paints before its children
    EXPECT_EQ(icon.width, 128);
    EXPECT_EQ(icon.dst, (RECT{c.at, c.at, c.at + 32, c.at + 32})) << c.size;
    dlg->ShowWindow(SW_SHOWNORMAL);
  }
}

TEST_F(PaintTest, StaticTextsDrawInTheLinkColourWithNoBox) {
  for (int id : {IDC_VERSION, IDC_BOSSKEY}) {
    CRect rc = ClientRectOf(dlg->GetDlgItem(id));
    int text = 0, other = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) {
        COLORREF c = host.Pixel(Top(), x, y);
        if (Near(c, RGB(167, 237, 247), 20)) ++text;
        else if (!Near(c, kSky, 60) && !Near(c, RGB(167, 237, 247), 60)) ++other;
      }
    EXPECT_GT(text, 5) << id;
    EXPECT_EQ(other, 0) << id;  // nothing but the text over the background
  }
}

TEST_F(PaintTest, TheMainWindowShowsLogoTabsAndTitles) {
  OpenInTab(u"活动", u"http://portal.test/event");
  Resize(1000, 700);
  cairo_surface_t* img = host.Render(Top());
  ASSERT_NE(img, nullptr);
  const char* dir = std::getenv("ZIMBREL_SNAPSHOT_DIR");
  host.SavePng(Top(), std::string(dir != nullptr ? dir : ".") + "/main-window.png");

  // The logo is the mascot, not the background.
  int logo = 0;
  for (int y = 5; y < 69; y += 4)
    for (int x = 15; x < 79; x += 4) logo += host.Pixel(Top(), x, y) != kSky;
  EXPECT_GT(logo, 40);
  // Inactive first tab, active second tab (near their left edges, off the titles).
  EXPECT_TRUE(Near(host.Pixel(Top(), 104, 64), RGB(42, 169, 240), 30));
  EXPECT_TRUE(Near(host.Pixel(Top(), 214, 64), RGB(247, 251, 254), 4));
  // Black title text inside each label.
  for (int left : {100, 210}) {
    int dark = 0;
    for (int y = 57; y < 75; ++y)
      for (int x = left + 10; x < left + 90; ++x) dark += Near(host.Pixel(Top(), x, y), RGB(0, 0, 0), 70);
    EXPECT_GT(dark, 10) << left;
  }
  // Caption buttons in their normal images: white glyphs on them.
  for (CWnd* button : {static_cast<CWnd*>(&dlg->m_btnMin), static_cast<CWnd*>(&dlg->m_btnMax),
                       static_cast<CWnd*>(&dlg->m_btnClose)}) {
    CRect rc = ClientRectOf(button);
    int white = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) white += host.Pixel(Top(), x, y) == RGB(255, 255, 255);
    EXPECT_GT(white, 10) << button->GetDlgCtrlID();
  }
}

}  // namespace
