// Runs the launcher on the headless host, saves a PNG of its main window once
// it is up, and closes it: a look at the program without a display.
#include <cstdio>
#include <string>

#include "HeadlessDriver.h"
#include "WinApp.h"
#include "WinApi.h"

int main(int argc, char** argv) {
  std::string path = argc > 1 ? argv[1] : "zimbrel.png";
  zhost::HeadlessDriver host;
  zhost::InstallHost(&host);
  bool saved = false;
  host.WhenIdle([&] {
    CWinApp* app = AfxGetApp();
    if (app == nullptr || app->m_pMainWnd == nullptr) return;
    HWND top = app->m_pMainWnd->m_hWnd;
    saved = host.SavePng(top, path);
    PostMessageW(top, WM_CLOSE, 0, 0);
  });
  int code = AfxWinMain();
  zhost::InstallHost(nullptr);
  if (!saved) {
    std::fprintf(stderr, "zimbrel-snapshot: could not save %s\n", path.c_str());
    return 1;
  }
  std::printf("%s\n", path.c_str());
  return code;
}
