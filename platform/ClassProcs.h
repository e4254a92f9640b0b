// Default window procedures of the window classes the layer knows:
// plain windows, dialogs, buttons, statics and the web browser host.
#pragma once

#include <string>

#include "WinConst.h"
#include "host/HostSink.h"

namespace zplat {

// Default processing of a message for the class of `hwnd`.
LRESULT DefClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Default processing common to every class.
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Hand-overs implemented next to the features they serve.
void BrowserDocumentComplete(HWND browser, bool topFrame, const std::u16string& url);
void TrayNotify(HWND owner, unsigned id, zhost::TrayEvent event);

}  // namespace zplat
