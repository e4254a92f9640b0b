// The GTK host on its own, with a sink that prints what the host reports: a
// window with one web view showing a page with a sub-frame. Driven by
// test_gtk_host.py, which sends real input and reads the lines.
//
//   gtk_host_check FOLDER [URL...]   writes its pages into FOLDER, runs until the X key
//
// Each URL opens in a further web view, out of sight.
//
// Lines: "complete top|frame URL", "focus", "key VK down|up [repeat]",
// "mouse KIND X Y", "cache FOLDER", "menu COMMAND", "box ok|cancel". The sink
// consumes the B key; a right click opens a menu at the pointer and the M key
// an OK/Cancel box, both from the main loop as the layer's queue would.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GtkHost.h"
#include "host/Text.h"

namespace {

constexpr zhost::KeyCode kConsumedKey = 'B';
constexpr zhost::KeyCode kQuitKey = 'X';
constexpr zhost::KeyCode kBoxKey = 'M';

void Print(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Prints what the surface reports; the B key it consumes.
class PrintingSurface final : public zhost::SurfaceEvents, public zhost::Loop {
 public:
  explicit PrintingSurface(zhost::Host& host) : m_host(host) {}

  bool quit = false;
  bool menuAsked = false;
  zhost::Point menuAt{};
  bool boxAsked = false;

  void OnMouse(zhost::MouseKind kind, zhost::Point screen) override {
    if (kind != zhost::MouseKind::Move) Print("mouse " + std::to_string(static_cast<int>(kind)) + " " +
                                              std::to_string(screen.x) + " " + std::to_string(screen.y));
    if (kind == zhost::MouseKind::RightUp) {
      menuAsked = true;
      menuAt = screen;
    }
  }
  bool OnKey(zhost::KeyCode key, bool down, bool repeat) override { return Key(key, down, repeat, false); }
  bool Key(zhost::KeyCode key, bool down, bool repeat, bool page) {
    Print("key " + std::to_string(key) + (down ? " down" : " up") + (repeat ? " repeat" : "") + (page ? " page" : ""));
    if (key == kQuitKey && !down) quit = true;
    if (key == kBoxKey && !down) boxAsked = true;
    return key == kConsumedKey;
  }
  void OnPaint(zhost::Painter& painter, const zhost::Rect& damage) override {
    painter.FillRect(damage, 0xFABE36);  // sky blue, 0x00BBGGRR
  }
  void OnChanged(const zhost::Rect&, zhost::SurfaceChange) override {}
  void OnCloseRequest() override { quit = true; }

  // The layer's queue, empty here: nested loops only wait.
  void RunUntil(const std::function<bool()>& done) override {
    while (!done()) m_host.WaitForWork(-1);
  }
  void Pump() override {}
  std::int64_t NextTimerDue() const override { return -1; }

 private:
  zhost::Host& m_host;
};

// Prints what a web view reports; keys go on to the surface's printer.
class PrintingView final : public zhost::WebViewEvents {
 public:
  explicit PrintingView(PrintingSurface& surface) : m_surface(surface) {}
  void OnFocused() override { Print("focus"); }
  bool OnKey(zhost::KeyCode key, bool down, bool repeat) override { return m_surface.Key(key, down, repeat, true); }
  void OnDocumentComplete(bool topFrame, const std::u16string& url) override {
    Print(std::string("complete ") + (topFrame ? "top " : "frame ") + zhost::Utf8(url));
  }
  void OnPageCall(const std::u16string&, bool, unsigned, const std::u16string&,
                  const std::vector<zhost::PageValue>&) override {}

 private:
  PrintingSurface& m_surface;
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
  PrintingSurface printer(host);
  PrintingView viewPrinter(printer);
  host.SetLoop(&printer);
  std::printf("cache %s\n", zhost::Utf8(host.GetShell().CacheFolder()).c_str());
  std::unique_ptr<zhost::Surface> top = host.CreateSurface(printer, zhost::Rect{0, 0, 640, 480}, true, nullptr);
  top->SetTitle(u"gtk host check");
  top->Show(zhost::SurfaceState::Normal);
  std::unique_ptr<zhost::WebView> browser = top->CreateWebView(viewPrinter, nullptr);
  browser->Place(zhost::Rect{20, 60, 620, 460}, true);
  browser->Navigate(zhost::Utf16(("file://" + folder + "/top.html").c_str()));
  std::vector<std::unique_ptr<zhost::WebView>> parked;
  for (int i = 2; i < argc; ++i) {
    parked.push_back(top->CreateWebView(viewPrinter, nullptr));
    parked.back()->Place(zhost::Rect{20, 60, 620, 460}, false);
    parked.back()->Navigate(zhost::Utf16(argv[i]));
  }
  while (!printer.quit) {
    host.WaitForWork(-1);
    if (std::exchange(printer.menuAsked, false)) {
      unsigned chosen =
          host.GetShell().PopupMenu(top.get(), {{1, u"第一项"}, {0, u""}, {2, u"第二项"}}, printer.menuAt);
      Print("menu " + std::to_string(chosen));
    }
    if (std::exchange(printer.boxAsked, false)) {
      zhost::BoxType type{zhost::BoxType::Buttons::OkCancel, zhost::BoxType::Icon::Warning};
      zhost::BoxAnswer answer = host.GetShell().MessageBox(top.get(), u"继续吗？", u"检查", type);
      Print(answer == zhost::BoxAnswer::Ok ? "box ok" : "box cancel");
    }
  }
  parked.clear();
  browser.reset();
  top.reset();
  return 0;
}
