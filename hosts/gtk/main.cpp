// The desktop program: the launcher on the GTK host.
#include "WinApp.h"
#include "host/Host.h"

#include "AppFolders.h"
#include "GtkActivation.h"
#include "GtkHost.h"
#include "ProfileLock.h"

int main(int argc, char** argv) {
  g_set_prgname(zhost::kAppId);
  // A window hidden with no notification area comes back at a second start.
  if (zhost::GtkActivation::HandOver()) return 0;
  // Otherwise this copy is a player of its own.
  zhost::ProfileLock profile;
  // Pages get classic scrollbars, as an embedded browser control has, not
  // overlay ones: painted without compositing, their fade-out repaints the
  // whole page many times a second for seconds after every load. The web
  // processes inherit the setting.
  g_setenv("GTK_OVERLAY_SCROLLING", "0", FALSE);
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
