// Micro-benchmarks of the launcher's window layer: the real main dialog on
// the headless host, driven by the messages the desktop program sends it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "HeadlessDriver.h"
#include "app/ZimbrelDlg.h"
#include "controls/ButtonEx.h"
#include "private/WindowSystem.h"
#include "tabs/TabManager.h"

namespace {

// The dialog created from its template and initialised, as the program
// starts it (and as the behaviour tests do), on a host of its own.
class BenchDialog {
 public:
  explicit BenchDialog(RECT screen = RECT{0, 0, 1920, 1080}) {
    host.SetScreen(screen, RECT{screen.left, screen.top, screen.right, screen.bottom - 40});
    zhost::InstallHost(&host);
    dlg = std::make_unique<CZimbrelDlg>();
    created = dlg->Create(IDD_MAIN) != FALSE;
    host.Pump();
  }
  ~BenchDialog() {
    if (dlg->m_hWnd != nullptr) dlg->DestroyWindow();
    dlg.reset();
    zplat::WindowSystem::Get().Reset();
    zhost::InstallHost(nullptr);
  }
  BenchDialog(const BenchDialog&) = delete;
  BenchDialog& operator=(const BenchDialog&) = delete;

  void Resize(int w, int h) {
    dlg->MoveWindow(0, 0, w, h);
    host.Pump();
  }
  // Opens tabs until `count` are open, each with its own address.
  void OpenTabs(int count) {
    for (int i = static_cast<int>(dlg->m_pTabManager->m_entries.size()); i < count; ++i) {
      std::u16string address = u"http://portal.test/page/" + Number(i);
      OpenLink(u"Tab", dlg->m_pTabManager, OPEN_IN_TAB, address.c_str());
    }
    host.Pump();
  }
  static std::u16string Number(int n) {
    std::u16string text;
    for (char c : std::to_string(n)) text.push_back(static_cast<char16_t>(c));
    return text;
  }

  zhost::HeadlessDriver host;
  std::unique_ptr<CZimbrelDlg> dlg;
  bool created = false;
};

// One layout pass: WM_SIZE at the window's current size, as the platform
// sends it after every move or resize; the controls are already in place.
void BM_LayoutPass(benchmark::State& state) {
  BenchDialog d;
  if (!d.created) return state.SkipWithError("the dialog was not created");
  d.Resize(1000, 800);
  for (auto _ : state) d.dlg->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1000, 800));
}
BENCHMARK(BM_LayoutPass);

// A resize by one pixel each way: the window moves, and its layout pass
// moves every control and the page (what an interactive resize does per step).
void BM_ResizeLayout(benchmark::State& state) {
  BenchDialog d;
  if (!d.created) return state.SkipWithError("the dialog was not created");
  d.Resize(1000, 800);
  int step = 0;
  for (auto _ : state) {
    ++step;
    d.dlg->MoveWindow(0, 0, 1000 + (step & 1), 800 + (step & 1), TRUE);
  }
  d.host.Pump();
}
BENCHMARK(BM_ResizeLayout);

// One hover-timer tick with 50 tabs open and the pointer resting on the last
// tab's close button: the tick walks every tab before it finds it.
void BM_HoverTick50Tabs(benchmark::State& state) {
  // Wide enough for the whole strip: 50 tabs of 110 pixels from x = 100.
  BenchDialog d(RECT{0, 0, 6000, 1080});
  if (!d.created) return state.SkipWithError("the dialog was not created");
  d.Resize(5700, 800);
  d.OpenTabs(TAB_ID_COUNT);
  auto& entries = d.dlg->m_pTabManager->m_entries;
  if (entries.size() != static_cast<size_t>(TAB_ID_COUNT) || entries.back().pCloseButton == nullptr)
    return state.SkipWithError("50 tabs did not open");
  CRect rc;
  entries.back().pCloseButton->GetWindowRect(&rc);
  d.host.MouseMove(rc.left + rc.Width() / 2, rc.top + rc.Height() / 2);
  d.dlg->SendMessage(WM_TIMER, IDT_HOVER, 0);
  if (CWnd::GetFocus() != entries.back().pCloseButton)
    return state.SkipWithError("the last close button did not take the focus");
  for (auto _ : state) d.dlg->SendMessage(WM_TIMER, IDT_HOVER, 0);
  d.host.Pump();
}
BENCHMARK(BM_HoverTick50Tabs);

// The whole 1000 x 800 window painted again: background, chrome, links, tab strip.
void BM_FullRepaint(benchmark::State& state) {
  BenchDialog d;
  if (!d.created) return state.SkipWithError("the dialog was not created");
  d.Resize(1000, 800);
  HWND top = d.dlg->m_hWnd;
  d.host.Render(top);
  for (auto _ : state) {
    d.dlg->Invalidate(FALSE);
    benchmark::DoNotOptimize(d.host.Render(top));
  }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

// A tab opened and closed again: its button, label, close button and browser
// window (a recording web view here, no engine) created and destroyed.
void BM_OpenCloseTab(benchmark::State& state) {
  BenchDialog d;
  if (!d.created) return state.SkipWithError("the dialog was not created");
  d.Resize(1000, 800);
  CTabManager* tabs = d.dlg->m_pTabManager;
  const size_t before = tabs->m_entries.size();
  for (auto _ : state) {
    OpenLink(u"Tab", tabs, OPEN_IN_TAB, u"http://portal.test/cycle");
    tabs->CloseTab(tabs->m_entries.back().nID);
    d.host.Pump();  // the closed windows' objects are freed here
  }
  if (tabs->m_entries.size() != before) state.SkipWithError("a tab was left open");
}
BENCHMARK(BM_OpenCloseTab);

}  // namespace

BENCHMARK_MAIN();
