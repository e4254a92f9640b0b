#include "Win32Program.h"

#include <ole2.h>

#include "host/Host.h"

#include "Win32Host.h"

// The layer's entry (WinApp.h), declared here: the layer's headers and the
// system's name the same things.
int AfxWinMain();

int RunWin32Program(HINSTANCE instance) {
  // The web control is an OLE object: its thread is a single-threaded apartment.
  if (FAILED(OleInitialize(nullptr))) return 1;
  int code = 0;
  {
    zhost::Win32Host host(instance);
    zhost::InstallHost(&host);
    code = AfxWinMain();
    zhost::InstallHost(nullptr);
  }
  OleUninitialize();
  return code;
}
