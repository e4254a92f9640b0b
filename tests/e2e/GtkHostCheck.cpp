// The GTK host on its own, with a sink that prints what the host reports: a
// window with one web view showing a page with a sub-frame. Driven by
// test_gtk_host.py, which sends real input and reads the lines.
//
//   gtk_host_check FOLDER [URL...]   writes its pages into FOLDER, runs until the X key
//
// Each URL opens in a further web view, out of sight.
//
// Lines: "complete top|frame URL", "focus", "key VK down|up [repeat]",
// "mouse KIND X Y", "cache FOLDER", "menu COMMAND", "box ANSWER". The sink
// consumes the B key; a right click opens a menu at the pointer and the M key
// an OK/Cancel box, both from the main loop as the layer's queue would.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "GtkHost.h"
#include "WinConst.h"
#include "host/Text.h"

namespace {

constexpr unsigned kConsumedKey = 'B';
constexpr unsigned kQuitKey = 'X';
constexpr unsigned kBoxKey = 'M';

class PrintingSink : public zhost::HostSink {
 public:
  explicit PrintingSink(zhost::Host& host) : m_host(host) {}

  bool quit = false;
  bool menuAsked = false;
  POINT menuAt{};
  bool boxAsked = false;

  void OnMouse(HWND, zhost::MouseKind kind, POINT screen) override {
    if (kind != zhost::MouseKind::Move) Print("mouse " + std::to_string(static_cast<int>(kind)) + " " +
                                              std::to_string(screen.x) + " " + std::to_string(screen.y));
    if (kind == zhost::MouseKind::RightUp) {
      menuAsked = true;
      menuAt = screen;
    }
  }
  bool OnKey(HWND, HWND focusedBrowser, unsigned vk, bool down, bool repeat) override {
    Print("key " + std::to_string(vk) + (down ? " down" : " up") + (repeat ? " repeat" : "") +
          (focusedBrowser != nullptr ? " page" : ""));
    if (vk == kQuitKey && !down) quit = true;
    if (vk == kBoxKey && !down) boxAsked = true;
    return vk == kConsumedKey;
  }
  void OnPaint(HWND, zhost::Painter& painter, const RECT& damage) override {
    painter.FillRect(damage, RGB(54, 190, 250));
  }
  void OnSurfaceChanged(HWND, const RECT&, int) override {}
  void OnCloseRequest(HWND) override { quit = true; }
  void OnBrowserFocused(HWND) override { Print("focus"); }
  void OnDocumentComplete(HWND, bool topFrame, const std::u16string& url) override {
    Print(std::string("complete ") + (topFrame ? "top " : "frame ") + zhost::Utf8(url));
  }
  void OnPageCall(HWND, const std::u16string&, bool, unsigned, const std::u16string&,
                  const std::vector<zhost::PageValue>&) override {}
  void OnTrayEvent(HWND, unsigned, zhost::TrayEvent) override {}
  void RunUntil(const std::function<bool()>& done) override {
    while (!done()) m_host.WaitForWork(-1);
  }
  void Pump() override {}
  std::int64_t NextTimerDue() const override { return -1; }

  static void Print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }

 private:
  zhost::Host& m_host;
};

void Write(const std::string& path, const char* text) { std::ofstream(path) << text; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [URL...]\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  std::string folder = argv[1];
  // A page whose text field shows the last key it got, and a sub-frame.
  Write(folder + "/top.html",
        "<!DOCTYPE html><html><body style='margin:0;background:#f7fbfe'>"
        "<input id='field' style='width:300px;height:40px' onkeydown='this.value=event.key'>"
        "<iframe src='frame.html' width='300' height='100'></iframe></body></html>");
  Write(folder + "/frame.html", "<!DOCTYPE html><html><body style='background:#ff8a3d'>frame</body></html>");

  zhost::GtkHost host;
  PrintingSink sink(host);
  host.SetSink(&sink);
  std::printf("cache %s\n", zhost::Utf8(host.CacheFolder()).c_str());
  auto top = reinterpret_cast<HWND>(0x10);
  auto browser = reinterpret_cast<HWND>(0x14);
  host.SurfaceCreate(top, RECT{0, 0, 640, 480}, true);
  host.SurfaceSetTitle(top, u"gtk host check");
  host.SurfaceShow(top, zhost::SurfaceState::Normal);
  host.WebViewCreate(browser, top);
  host.WebViewPlace(browser, RECT{20, 60, 620, 460}, true);
  host.WebViewNavigate(browser, zhost::Utf16(("file://" + folder + "/top.html").c_str()));
  std::vector<HWND> parked;
  for (int i = 2; i < argc; ++i) {
    parked.push_back(reinterpret_cast<HWND>(0x100 + 4 * i));
    host.WebViewCreate(parked.back(), top);
    host.WebViewPlace(parked.back(), RECT{20, 60, 620, 460}, false);
    host.WebViewNavigate(parked.back(), zhost::Utf16(argv[i]));
  }
  while (!sink.quit) {
    host.WaitForWork(-1);
    if (std::exchange(sink.menuAsked, false)) {
      unsigned chosen = host.PopupMenu(top, {{1, u"第一项"}, {0, u""}, {2, u"第二项"}}, sink.menuAt);
      PrintingSink::Print("menu " + std::to_string(chosen));
    }
    if (std::exchange(sink.boxAsked, false)) {
      int answer = host.MessageBox(top, u"继续吗？", u"检查", MB_ICONWARNING | MB_OKCANCEL);
      PrintingSink::Print("box " + std::to_string(answer));
    }
  }
  for (HWND view : parked) host.WebViewDestroy(view);
  host.WebViewDestroy(browser);
  host.SurfaceDestroy(top);
  return 0;
}
