/*
 * Shows the system's message box, translating the layer's button, icon and answer types to and
 * from the Win32 ones, and finds the folder of the web control's disk cache.
 */
#include "Win32InterimShell.h"

#include "Win32Api.h"
#include <shlobj.h>

#include "Win32Host.h"
#include "Win32Parts.h"
#include "Win32Surface.h"

namespace zhost {

std::unique_ptr<Shell> MakeWin32Shell(Win32Host& host) { return std::make_unique<Win32InterimShell>(host); }

BoxAnswer Win32InterimShell::MessageBox(Surface* owner, const std::u16string& text, const std::u16string& caption,
                                        BoxType type) {
  UINT flags = MB_OK;
  if (type.buttons == BoxType::Buttons::OkCancel) flags = MB_OKCANCEL;
  if (type.buttons == BoxType::Buttons::YesNo) flags = MB_YESNO;
  switch (type.icon) {
    case BoxType::Icon::Error: flags |= MB_ICONERROR; break;
    case BoxType::Icon::Question: flags |= MB_ICONQUESTION; break;
    case BoxType::Icon::Warning: flags |= MB_ICONWARNING; break;
    case BoxType::Icon::Information: flags |= MB_ICONINFORMATION; break;
    case BoxType::Icon::None: break;
  }
  // The cast holds only because the surfaces handed in here are Win32Surface objects; with no
  // owner the box has no window to be modal to.
  HWND window = owner != nullptr ? static_cast<Win32Surface*>(owner)->Window() : nullptr;
  int answer = ::MessageBoxW(window, reinterpret_cast<const wchar_t*>(text.c_str()),
                           reinterpret_cast<const wchar_t*>(caption.c_str()), flags);
  // IDCANCEL, and the 0 of a box that could not be shown, match no case and are settled after the
  // switch by the buttons asked for.
  switch (answer) {
    case IDOK: return BoxAnswer::Ok;
    case IDYES: return BoxAnswer::Yes;
    case IDNO: return BoxAnswer::No;
    default: break;
  }
  // Closed without a button: Ok when Ok is the only one.
  return type.buttons == BoxType::Buttons::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
}

std::u16string Win32InterimShell::CacheFolder() {
  // The web control's disk cache: the user's Internet cache folder.
  wchar_t path[MAX_PATH] = {};
  // An empty result means that the system named no folder.
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_INTERNET_CACHE, nullptr, SHGFP_TYPE_CURRENT, path))) return u"";
  std::u16string folder;
  // Backslashes turn into slashes, so C:\Users\x comes out as C:/Users/x.
  for (const wchar_t* p = path; *p != 0; ++p) folder.push_back(*p == L'\\' ? u'/' : static_cast<char16_t>(*p));
  return folder;
}

}  // namespace zhost
