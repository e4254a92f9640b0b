// Window, input and system functions over the window system and the host.
#include "Resources.h"
#include "WinApi.h"
#include "private/WindowSystem.h"

namespace {
zplat::WindowSystem& Ws() { return zplat::WindowSystem::Get(); }
// Marks the handles made by LoadCursorW. The tag fills the high bits and the cursor id the low 16,
// so CursorShapeOf can recover the id without a table.
constexpr std::uintptr_t kCursorTag = 0x7F000000;
// The handle last passed to SetCursor, null until the first call.
HCURSOR g_cursor = nullptr;
}  // namespace

LRESULT SendMessageW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Ws().Send(hWnd, msg, wParam, lParam);
}
BOOL PostMessageW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Ws().Post(hWnd, msg, wParam, lParam) ? TRUE : FALSE;
}
BOOL IsWindow(HWND hWnd) { return Ws().Find(hWnd) != nullptr ? TRUE : FALSE; }
// WindowAt sends WM_NCHITTEST to find the window, so calling this runs window procedures.
HWND WindowFromPoint(POINT pt) {
  // The visible window there, of whatever program: none of ours where another covers the point.
  HWND hwnd = Ws().WindowAt(pt, nullptr);
  zhost::Surface* surface = hwnd != nullptr ? Ws().SurfaceOf(hwnd) : nullptr;
  return surface != nullptr && surface->ShowsAt(pt) ? hwnd : nullptr;
}
HWND GetFocus() { return Ws().Focus(); }
HWND SetFocus(HWND hWnd) { return Ws().SetFocus(hWnd); }
HWND SetCapture(HWND hWnd) { return Ws().SetCapture(hWnd); }
BOOL ReleaseCapture() {
  Ws().ReleaseCapture();
  return TRUE;
}
HWND GetCapture() { return Ws().Capture(); }
BOOL GetCursorPos(LPPOINT lpPoint) {
  if (lpPoint == nullptr) return FALSE;
  *lpPoint = Ws().Host().CursorPos();
  return TRUE;
}
// The right and bottom edges are outside: a rectangle from 0 to 10 holds 9 but not 10. An empty
// rectangle holds no point, and a null one gives FALSE.
BOOL PtInRect(const RECT* lprc, POINT pt) {
  return lprc != nullptr && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom
             ? TRUE
             : FALSE;
}

// Blocks until the host's box is answered. Null text or caption is shown as an empty string.
int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  std::u16string text = lpText != nullptr ? lpText : u"";
  std::u16string caption = lpCaption != nullptr ? lpCaption : u"";
  using Buttons = zhost::BoxType::Buttons;
  using Icon = zhost::BoxType::Icon;
  zhost::BoxType type;
  // Button sets other than OK/Cancel and Yes/No fall back to a single OK button.
  type.buttons = (uType & MB_TYPEMASK) == MB_OKCANCEL ? Buttons::OkCancel
                 : (uType & MB_TYPEMASK) == MB_YESNO  ? Buttons::YesNo
                                                      : Buttons::Ok;
  switch (uType & MB_ICONMASK) {
    case MB_ICONHAND: type.icon = Icon::Error; break;
    case MB_ICONQUESTION: type.icon = Icon::Question; break;
    case MB_ICONWARNING: type.icon = Icon::Warning; break;
    case MB_ICONINFORMATION: type.icon = Icon::Information; break;
    default: break;
  }
  switch (Ws().Host().GetShell().MessageBox(Ws().SurfaceOf(hWnd), text, caption, type)) {
    case zhost::BoxAnswer::Ok: return IDOK;
    case zhost::BoxAnswer::Cancel: return IDCANCEL;
    case zhost::BoxAnswer::Yes: return IDYES;
    case zhost::BoxAnswer::No: return IDNO;
  }
  // Reached only if the host returns a value outside the four answers, which then counts as a
  // cancel.
  return IDCANCEL;
}

int GetSystemMetrics(int nIndex) {
  zhost::Host& host = Ws().Host();
  switch (nIndex) {
    // Sizes are edge differences, so a screen whose left edge is not at 0 still gives its width:
    // from -1920 to 0 is 1920.
    case SM_CXSCREEN: return host.ScreenRect().right - host.ScreenRect().left;
    case SM_CYSCREEN: return host.ScreenRect().bottom - host.ScreenRect().top;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXFULLSCREEN: return host.WorkArea().right - host.WorkArea().left;
    case SM_CYFULLSCREEN: return host.WorkArea().bottom - host.WorkArea().top;
    default: return 0;
  }
}

// Answers the work-area query alone. Any other action, or a null target, gives FALSE and writes
// nothing.
BOOL SystemParametersInfoW(UINT uiAction, UINT, void* pvParam, UINT) {
  if (uiAction != SPI_GETWORKAREA || pvParam == nullptr) return FALSE;
  *static_cast<RECT*>(pvParam) = Ws().Host().WorkArea();
  return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR lpCursorName) {
  auto id = reinterpret_cast<std::uintptr_t>(lpCursorName);
  // Takes built-in ids in the arrow-to-hand range. A real string pointer is refused, as is an id
  // outside the range.
  if (!IS_INTRESOURCE(lpCursorName) || id < IDC_ARROW_ID || id > IDC_HAND_ID) return nullptr;
  return reinterpret_cast<HCURSOR>(kCursorTag | id);
}

HCURSOR SetCursor(HCURSOR hCursor) {
  HCURSOR old = g_cursor;
  g_cursor = hCursor;
  // The host is told only when the handle changes, so repeated calls from mouse moves cost nothing
  // there.
  if (hCursor != old) Ws().Host().SetCursor(zplat::CursorShapeOf(hCursor));
  return old;
}

namespace zplat {
zhost::CursorShape CursorShapeOf(HCURSOR cursor) {
  auto v = reinterpret_cast<std::uintptr_t>(cursor);
  // Clearing the low 16 bits must leave exactly the tag. Null and handles made elsewhere fail this
  // test and show as the arrow.
  if ((v & ~std::uintptr_t{0xFFFF}) != kCursorTag) return zhost::CursorShape::Arrow;
  switch (v & 0xFFFF) {
    case IDC_HAND_ID: return zhost::CursorShape::Hand;
    case IDC_SIZEWE_ID: return zhost::CursorShape::SizeWE;
    case IDC_SIZENS_ID: return zhost::CursorShape::SizeNS;
    case IDC_SIZENWSE_ID: return zhost::CursorShape::SizeNWSE;
    case IDC_SIZENESW_ID: return zhost::CursorShape::SizeNESW;
    default: return zhost::CursorShape::Arrow;
  }
}
}  // namespace zplat

// Loading the same id again gives the same handle, because FindIcon caches the picture and
// IconHandle matches it by pointer. An unknown id passes a null picture on and yields a null
// handle.
HICON LoadIconW(HINSTANCE, LPCWSTR lpIconName) {
  if (!IS_INTRESOURCE(lpIconName)) return nullptr;
  return zplat::IconHandle(zplat::FindIcon(static_cast<UINT>(reinterpret_cast<std::uintptr_t>(lpIconName))));
}

// Checks the structure size and registers nothing.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
  return picce != nullptr && picce->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}
