// Behaviours of the window layer that the program relies on.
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

TEST(PictureTest, BitmapDecodingRefusesDamagedFiles) {
  const zplat::DialogTemplate* tpl = zplat::FindDialog(102);
  ASSERT_NE(tpl, nullptr);
  DibPtr background = zplat::FindBitmap(133);
  ASSERT_TRUE(background);
  EXPECT_EQ(background->width, 16);
  EXPECT_EQ(background->At(5, 5), 0xFF36BEFAu);
  std::vector<std::uint8_t> bad = {'B', 'M', 0, 0};
  EXPECT_FALSE(DecodeBmp(bad));
  bad.resize(60, 0);
  EXPECT_FALSE(DecodeBmp(bad));
  EXPECT_FALSE(DecodeIco(bad));
}

}  // namespace
