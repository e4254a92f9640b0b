// The desktop program: the launcher on the GTK host.
#include "WinApp.h"
#include "host/Host.h"

#include "AppFolders.h"
#include "GtkHost.h"

int main(int argc, char** argv) {
  g_set_prgname(zhost::kAppId);
  gtk_init(&argc, &argv);
  int code = 0;
  {
    zhost::GtkHost host;
    zhost::InstallHost(&host);
    code = AfxWinMain();
    zhost::InstallHost(nullptr);
  }
  return code;
}
