// Behaviours of the window layer that the program relies on.
#include <algorithm>
#include <functional>

#include "DialogFixture.h"
#include "Resources.h"
#include "private/WindowSystem.h"

namespace {

// A small dialog-less window that records what reaches it.
class CProbeWnd : public CWnd {
  DECLARE_MESSAGE_MAP()

 public:
  std::vector<UINT> commands;
  std::vector<CPoint> presses;
  int timerTicks = 0;
  bool discardKeys = false;
  BOOL PreTranslateMessage(MSG* pMsg) override { return discardKeys && pMsg->message == WM_KEYDOWN; }

 protected:
  void OnCommandRange(UINT id) { commands.push_back(id); }
  void OnLButtonDown(UINT, CPoint point) { presses.push_back(point); }
  void OnTimer(UINT_PTR) { ++timerTicks; }
};

BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
  ON_CONTROL_RANGE(BN_CLICKED, 100, 199, OnCommandRange)
  ON_WM_LBUTTONDOWN()
  ON_WM_TIMER()
END_MESSAGE_MAP()

class PlatformTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ASSERT_TRUE(probe.CreateEx(0, u"Probe", u"probe", WS_POPUP | WS_VISIBLE, RECT{100, 100, 500, 400}, nullptr, 0));
  }
  CProbeWnd probe;
};

TEST_F(PlatformTest, HandlesStayInvalidAfterDestruction) {
  CButton button;
  ASSERT_TRUE(button.Create(u"b", WS_VISIBLE, RECT{10, 10, 50, 30}, &probe, 150));
  HWND old = button.m_hWnd;
  EXPECT_EQ(CWnd::FromHandle(old), &button);
  button.DestroyWindow();
  EXPECT_EQ(button.m_hWnd, nullptr);
  EXPECT_FALSE(IsWindow(old));
  EXPECT_EQ(CWnd::FromHandle(old), nullptr);
  EXPECT_EQ(SendMessageW(old, WM_CLOSE, 0, 0), 0);
  CButton again;
  again.Create(u"c", WS_VISIBLE, RECT{10, 10, 50, 30}, &probe, 151);
  EXPECT_NE(again.m_hWnd, old);
}

// A record held while a message destroys its window stays readable memory,
// tests false, and stops the program at its first use instead of reading
// freed memory.
TEST_F(PlatformTest, AWindowRecordHeldAcrossItsDestructionRefusesUse) {
  auto& ws = zplat::WindowSystem::Get();
  CButton button;
  ASSERT_TRUE(button.Create(u"b", WS_VISIBLE, RECT{10, 10, 50, 30}, &probe, 150));
  zplat::WindowRef rec = ws.Find(button.m_hWnd);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->id, 150u);
  ws.Send(button.m_hWnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(rec);
  EXPECT_TRUE(rec == nullptr);
  EXPECT_DEATH(static_cast<void>(rec->id), "used after its window was destroyed");
}

TEST_F(PlatformTest, ButtonsClickOnReleaseInsideAndStaticsLetPressesThrough) {
  CButton button;
  button.Create(u"b", WS_VISIBLE, RECT{10, 10, 60, 40}, &probe, 120);
  CStatic label;
  label.Create(u"label", WS_CHILD | WS_VISIBLE, RECT{100, 10, 200, 40}, &probe, 0xFFFF);

  host.Click(100 + 20, 100 + 20);
  EXPECT_EQ(probe.commands, (std::vector<UINT>{120}));
  // Released outside: no click.
  host.MouseDown(100 + 20, 100 + 20);
  host.MouseMove(100 + 300, 100 + 200);
  host.MouseUp(100 + 300, 100 + 200);
  EXPECT_EQ(probe.commands.size(), 1u);
  EXPECT_TRUE(probe.presses.empty());
  // The label is transparent to the mouse: its parent gets the press.
  host.MouseDown(100 + 150, 100 + 25);
  EXPECT_EQ(probe.presses, (std::vector<CPoint>{CPoint(150, 25)}));
  host.MouseUp(100 + 150, 100 + 25);
  EXPECT_EQ(WindowFromPoint(POINT{250, 125}), probe.m_hWnd);
  EXPECT_EQ(WindowFromPoint(POINT{120, 120}), button.m_hWnd);
}

TEST_F(PlatformTest, TimersTickThroughTheQueueOnTheHostClock) {
  probe.SetTimer(7, 200, nullptr);
  host.Advance(199);
  EXPECT_EQ(probe.timerTicks, 0);
  host.Advance(1);
  EXPECT_EQ(probe.timerTicks, 1);
  host.Advance(1000);
  EXPECT_EQ(probe.timerTicks, 6);
  probe.KillTimer(7);
  host.Advance(1000);
  EXPECT_EQ(probe.timerTicks, 6);
}

TEST_F(PlatformTest, KeysPassThroughTheFilterOfEveryWindowUpToTheTop) {
  CButton button;
  button.Create(u"b", WS_VISIBLE, RECT{10, 10, 60, 40}, &probe, 120);
  button.SetFocus();
  probe.discardKeys = true;
  EXPECT_TRUE(host.KeyDown('A'));
  EXPECT_TRUE(host.KeysToPages().empty());
}

TEST_F(PlatformTest, PostedMessagesWaitForTheLoopSentOnesDoNot) {
  probe.PostMessage(WM_COMMAND, MAKEWPARAM(130, BN_CLICKED), 0);
  probe.SendMessage(WM_COMMAND, MAKEWPARAM(131, BN_CLICKED), 0);
  EXPECT_EQ(probe.commands, (std::vector<UINT>{131}));
  host.Pump();
  EXPECT_EQ(probe.commands, (std::vector<UINT>{131, 130}));
  // Outside the range, or another notification: not bound.
  probe.SendMessage(WM_COMMAND, MAKEWPARAM(200, BN_CLICKED), 0);
  probe.SendMessage(WM_COMMAND, MAKEWPARAM(150, 5), 0);
  EXPECT_EQ(probe.commands.size(), 2u);
}

TEST(FormatTest, BoundedCopiesAlwaysEndInAZero) {
  WCHAR buffer[4];
  EXPECT_EQ(wnsprintfW(buffer, 4, u"%s", u"abcdef"), 3);
  EXPECT_EQ(std::u16string(buffer), u"abc");
  EXPECT_EQ(wnsprintfW(buffer, 4, u"%s", u"ab"), 2);
  EXPECT_EQ(std::u16string(buffer), u"ab");
  EXPECT_EQ(wnsprintfW(buffer, 1, u"%s", u"ab"), 0);
  EXPECT_EQ(buffer[0], 0);
}

// The program's resources are found by their ids, decoded; other ids find nothing.
TEST(ResourceTest, BitmapsAndTheDialogTemplateAreFoundByTheirIds) {
  const zplat::DialogTemplate* tpl = zplat::FindDialog(102);
  ASSERT_NE(tpl, nullptr);
  EXPECT_EQ(tpl->id, 102u);
  EXPECT_EQ(zplat::FindDialog(103), nullptr);
  DibPtr background = zplat::FindBitmap(133);
  ASSERT_TRUE(background);
  EXPECT_EQ(background->width, 16);
  EXPECT_EQ(background->At(5, 5), 0xFF36BEFAu);
  EXPECT_FALSE(zplat::FindBitmap(129));
}

void Put16(std::vector<std::uint8_t>& b, size_t at, std::uint16_t v) {
  for (int i = 0; i < 2; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put32(std::vector<std::uint8_t>& b, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 2 x 2 24-bit BMP file: rows of 8 bytes (6 and 2 of padding), bottom row
// first; red at the top left, the rest white.
std::vector<std::uint8_t> SmallBmp() {
  std::vector<std::uint8_t> b(54 + 16, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, 54);   // where the pixels start
  Put32(b, 14, 40);   // BITMAPINFOHEADER
  Put32(b, 18, 2);    // width
  Put32(b, 22, 2);    // height, bottom-up
  Put16(b, 26, 1);    // planes
  Put16(b, 28, 24);   // bits per pixel
  for (size_t at : {54, 57, 65}) b[at] = b[at + 1] = b[at + 2] = 0xFF;  // white, as B G R
  b[64] = 0xFF;                                                         // top left (62): red
  return b;
}

// A 1 x 1 icon file with one 32-bit image: its header, its directory entry,
// a BITMAPINFOHEADER of double height, one opaque blue pixel, the mask row.
std::vector<std::uint8_t> SmallIco() {
  std::vector<std::uint8_t> b(6 + 16 + 40 + 4 + 4, 0);
  Put16(b, 2, 1);  // an icon
  Put16(b, 4, 1);  // one image
  b[6] = b[7] = 1;
  Put32(b, 6 + 8, 40 + 8);  // the image's size
  Put32(b, 6 + 12, 22);     // and where it starts
  Put32(b, 22, 40);
  Put32(b, 22 + 4, 1);
  Put32(b, 22 + 8, 2);  // colour rows and mask rows
  Put16(b, 22 + 12, 1);
  Put16(b, 22 + 14, 32);
  b[62] = 0xFF;  // blue
  b[65] = 0xFF;  // alpha
  return b;
}

// Each kind of damage is refused, where the same file undamaged decodes.
TEST(PictureTest, BitmapDecodingRefusesDamagedFiles) {
  using Bytes = std::vector<std::uint8_t>;
  const Bytes bmp = SmallBmp();
  DibPtr good = DecodeBmp(bmp);
  ASSERT_TRUE(good);
  EXPECT_EQ(good->width, 2);
  EXPECT_EQ(good->height, 2);
  EXPECT_EQ(good->At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(good->At(1, 1), 0xFFFFFFFFu);
  struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
  } bmpDamages[] = {
      {"cut short by one byte", [](Bytes& b) { b.pop_back(); }},
      {"cut inside the header", [](Bytes& b) { b.resize(30); }},
      {"only the signature", [](Bytes& b) { b.resize(4); }},
      {"another signature", [](Bytes& b) { b[1] = 'A'; }},
      {"the signature, then zeros", [](Bytes& b) { std::fill(b.begin() + 2, b.end(), 0); }},
      {"pixels said to start past the end", [](Bytes& b) { Put32(b, 10, 1000); }},
      {"an info header too short", [](Bytes& b) { Put32(b, 14, 12); }},
      {"no width", [](Bytes& b) { Put32(b, 18, 0); }},
      {"a negative width", [](Bytes& b) { Put32(b, 18, 0xFFFFFFFEu); }},
      {"a height beyond any bitmap", [](Bytes& b) { Put32(b, 22, 100000); }},
      {"8 bits per pixel", [](Bytes& b) { Put16(b, 28, 8); }},
      {"run-length compressed", [](Bytes& b) { Put32(b, 30, 1); }},
  };
  for (const Damage& d : bmpDamages) {
    Bytes damaged = bmp;
    d.apply(damaged);
    EXPECT_FALSE(DecodeBmp(damaged)) << d.what;
  }

  const Bytes ico = SmallIco();
  DibPtr icon = DecodeIco(ico);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 1);
  EXPECT_EQ(icon->height, 1);
  EXPECT_EQ(icon->At(0, 0), 0xFF0000FFu);
  Damage icoDamages[] = {
      {"cut inside the directory", [](Bytes& b) { b.resize(12); }},
      {"cut inside the image", [](Bytes& b) { b.resize(50); }},
      {"not an icon but a cursor", [](Bytes& b) { Put16(b, 2, 2); }},
      {"the image said to start past the end", [](Bytes& b) { Put32(b, 6 + 12, 1000); }},
      {"an image too small for its header", [](Bytes& b) { Put32(b, 6 + 8, 20); }},
      {"a 24-bit image", [](Bytes& b) { Put16(b, 22 + 14, 24); }},
      {"all zero", [](Bytes& b) { std::fill(b.begin(), b.end(), 0); }},
  };
  for (const Damage& d : icoDamages) {
    Bytes damaged = ico;
    d.apply(damaged);
    EXPECT_FALSE(DecodeIco(damaged)) << d.what;
  }
}

}  // namespace
