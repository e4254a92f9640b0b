// Default window procedures of the window classes the layer knows:
// plain windows, dialogs, buttons, statics and the web browser host.
#pragma once

#include <string>
#include <string_view>

#include "WinConst.h"
#include "host/Types.h"

namespace zplat {

// A window class the layer knows: its default procedure, and whether its
// windows carry a web view of the host.
struct WindowClass {
  std::u16string_view name;
  LRESULT (*proc)(HWND, UINT, WPARAM, LPARAM);
  bool webView;
};
// The class of that name; names the layer does not know get plain windows.
const WindowClass& FindWindowClass(std::u16string_view name);

// Default processing of a message for the class of `hwnd`.
LRESULT DefClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Default processing common to every class.
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Hand-overs implemented next to the features they serve.
void BrowserDocumentComplete(HWND browser, bool topFrame, const std::u16string& url);

}  // namespace zplat
