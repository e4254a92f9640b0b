// Runs the launcher's cache walk, CZimbrelDlg::ClearFolder, on one folder:
//   zimbrel-clear-folder DIR
// The dialog object is made but not created as a window: the walk uses no
// member of it, only the platform's file functions.
#include <cstdio>
#include <string>

#include "HeadlessDriver.h"
#include "app/ZimbrelDlg.h"
#include "host/Text.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  zhost::HeadlessDriver host;
  zhost::InstallHost(&host);
  int code = 0;
  {
    CZimbrelDlg dlg;
    const std::u16string folder = zhost::ModelPath(argv[1]);
    dlg.ClearFolder(folder.c_str());
  }
  zhost::InstallHost(nullptr);
  return code;
}
