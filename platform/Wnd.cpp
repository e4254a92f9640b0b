/*
 * Wraps a window handle in a CWnd object and passes most of the work to one shared window system,
 * which keeps a record per window holding style, text, parent and the CWnd attached to it. The
 * link runs both ways, m_hWnd here and wnd in the record, so creating, subclassing and detaching
 * must keep the two in step. A message enters at WindowProc, is tried against the message map by
 * OnWndMsg, and falls back to DefWindowProc when nothing handles it. State queries read the record
 * directly, while several setters go through SendMessage so that handlers can take part.
 */
#include "Wnd.h"

#include "DC.h"
#include "WinApi.h"
#include "private/ClassProcs.h"
#include "private/WindowSystem.h"

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

namespace {
zplat::WindowSystem& Ws() { return zplat::WindowSystem::Get(); }
}  // namespace

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }
const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  // The table holds just the all-zero terminator, so CWnd maps no messages itself and a lookup
  // moves on to the CCmdTarget map linked below.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
  return &map;
}

// Deleting the object takes its window down too, unless Detach or another object's SubclassWindow
// has cleared m_hWnd first. Derived parts are already gone here, so virtual calls on this object
// during Destroy resolve to CWnd's own versions.
CWnd::~CWnd() {
  if (m_hWnd != nullptr) Ws().Destroy(m_hWnd);
}

// The returned object still belongs to its owner. After Detach it can be the plain CWnd held by
// the record, so don't assume a derived type.
CWnd* CWnd::FromHandle(HWND hWnd) {
  zplat::WindowRef rec = Ws().Find(hWnd);
  return rec != nullptr ? rec->wnd : nullptr;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID) {
  if (m_hWnd != nullptr) return FALSE;
  HWND parent = pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr;
  // A parent object without a window is refused; otherwise its null handle would look the same as
  // asking for no parent.
  if (pParentWnd != nullptr && parent == nullptr) return FALSE;
  Ws().Create(this, dwExStyle, lpszClassName != nullptr ? lpszClassName : u"", lpszWindowName != nullptr ? lpszWindowName : u"",
              dwStyle, rect, parent, nID);
  // m_hWnd is not assigned in this method. Create receives this object, and success is judged by
  // whether the handle is set once the call returns.
  return m_hWnd != nullptr ? TRUE : FALSE;
}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void*) {
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CWnd::DestroyWindow() { return m_hWnd != nullptr && Ws().Destroy(m_hWnd) ? TRUE : FALSE; }

BOOL CWnd::SubclassWindow(HWND hWnd) {
  zplat::WindowRef rec = Ws().Find(hWnd);
  if (rec == nullptr || m_hWnd != nullptr) return FALSE;
  m_hWnd = hWnd;
  // This hook runs between the two tests of rec, with m_hWnd already set but the record still
  // naming the previous object. Code in the hook can use the handle, yet FromHandle does not
  // return this object until the hook is done.
  PreSubclassWindow();
  if (!rec) return FALSE;
  CWnd* previous = rec->wnd;
  rec->wnd = this;
  // This must come before the reset below. The previous object may be the one the record owns, and
  // its destructor would destroy the window if it still held the handle.
  if (previous != nullptr && previous != this) previous->m_hWnd = nullptr;
  rec->ownedWnd.reset();  // the layer's stand-in object is no longer needed
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  return pParent != nullptr ? SubclassWindow(Ws().ChildById(pParent->m_hWnd, nID)) : FALSE;
}

// Gives up the handle without destroying the window. The record gets a plain CWnd of its own to
// point at, so FromHandle keeps finding an object, and the cleared m_hWnd stops this destructor
// from closing the window.
HWND CWnd::Detach() {
  HWND h = m_hWnd;
  zplat::WindowRef rec = Ws().Find(h);
  if (rec != nullptr && rec->wnd == this) {
    rec->ownedWnd = std::make_unique<CWnd>();
    rec->ownedWnd->m_hWnd = h;
    rec->wnd = rec->ownedWnd.get();
  }
  m_hWnd = nullptr;
  return h;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) { return Ws().Send(m_hWnd, message, wParam, lParam); }
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_hWnd != nullptr && Ws().Post(m_hWnd, message, wParam, lParam) ? TRUE : FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The message is pushed so that a handler can call Default() without passing parameters. Sends
  // may nest, so each push needs its matching pop, or an outer handler would read the wrong
  // message.
  Ws().PushCurrent(MSG{m_hWnd, message, wParam, lParam, 0, {0, 0}});
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  Ws().PopCurrent();
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // WM_COMMAND is looked up by notification code and control id, packed in wParam: 0x00010064
  // gives code 1 and id 100. Other messages are looked up with zeros for both.
  const AFX_MSGMAP_ENTRY* entry = message == WM_COMMAND
                                      ? FindMessageEntry(WM_COMMAND, HIWORD(wParam), LOWORD(wParam))
                                      : FindMessageEntry(message, 0, 0);
  if (entry != nullptr) {
    *pResult = entry->pfn(this, wParam, lParam);
    return TRUE;
  }
  if (message == WM_DRAWITEM && lParam != 0) {
    // Owner drawing is reflected to the control that asked for it.
    CWnd* child = FromHandle(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem);
    // Reached only when this window's map has no WM_DRAWITEM entry, so a parent's own handler wins
    // over the control. If the control declines as well, FALSE sends the message on to
    // DefWindowProc.
    if (child != nullptr && child != this && child->OnChildNotify(message, wParam, lParam, pResult)) return TRUE;
  }
  return FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A handler may call Detach and then Default(); m_hWnd is null by then and the result is 0.
  return m_hWnd != nullptr ? zplat::DefClassProc(m_hWnd, message, wParam, lParam) : 0;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

// Valid only while a WindowProc call is in progress. It replays the parameters as they arrived, so
// changes a handler made to its own copies have no effect.
LRESULT CWnd::Default() {
  const MSG& msg = Ws().CurrentMessage();
  return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

BOOL CWnd::SetWindowPos(const CWnd*, int x, int y, int cx, int cy, UINT nFlags) {
  if (m_hWnd == nullptr) return FALSE;
  Ws().SetPos(m_hWnd, x, y, cx, cy, nFlags);
  return TRUE;
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
  if (m_hWnd != nullptr) Ws().SetPos(m_hWnd, x, y, nWidth, nHeight, SWP_NOZORDER | (bRepaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
  // Turns edges into a size: left 10 and right 110 give a width of 100.
  MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

void CWnd::GetWindowRect(LPRECT lpRect) const { *lpRect = Ws().ScreenRect(m_hWnd); }

// Client and window areas share the same origin and size here, with no allowance for borders or a
// caption. A window at (100,50)-(300,150) yields (0,0)-(200,100), and ScreenToClient maps the
// point (120,60) to (20,10).
void CWnd::GetClientRect(LPRECT lpRect) const {
  RECT r = Ws().ScreenRect(m_hWnd);
  *lpRect = RECT{0, 0, r.right - r.left, r.bottom - r.top};
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const {
  RECT r = Ws().ScreenRect(m_hWnd);
  lpPoint->x -= r.left;
  lpPoint->y -= r.top;
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
  RECT r = Ws().ScreenRect(m_hWnd);
  *lpRect = RECT{lpRect->left - r.left, lpRect->top - r.top, lpRect->right - r.left, lpRect->bottom - r.top};
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const {
  RECT r = Ws().ScreenRect(m_hWnd);
  lpPoint->x += r.left;
  lpPoint->y += r.top;
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
  RECT r = Ws().ScreenRect(m_hWnd);
  *lpRect = RECT{lpRect->left + r.left, lpRect->top + r.top, lpRect->right + r.left, lpRect->bottom + r.top};
}

BOOL CWnd::ShowWindow(int nCmdShow) { return Ws().Show(m_hWnd, nCmdShow) ? TRUE : FALSE; }
BOOL CWnd::IsWindowVisible() const { return Ws().IsVisible(m_hWnd) ? TRUE : FALSE; }

BOOL CWnd::IsIconic() const {
  zplat::WindowRef rec = Ws().Find(m_hWnd);
  // Placement counts only for windows without a parent, so a child window is never reported as
  // minimized; IsZoomed follows the same rule.
  return rec != nullptr && rec->parent == nullptr && rec->placement == zhost::SurfaceState::Minimized;
}

BOOL CWnd::IsZoomed() const {
  zplat::WindowRef rec = Ws().Find(m_hWnd);
  return rec != nullptr && rec->parent == nullptr && rec->placement == zhost::SurfaceState::Maximized;
}

BOOL CWnd::IsWindowEnabled() const { return (GetStyle() & WS_DISABLED) == 0 ? TRUE : FALSE; }

// Returns whether the window was disabled before the call, not whether the call succeeded.
BOOL CWnd::EnableWindow(BOOL bEnable) {
  zplat::WindowRef rec = Ws().Find(m_hWnd);
  if (rec == nullptr) return FALSE;
  BOOL wasDisabled = (rec->style & WS_DISABLED) != 0;
  // Nothing to change, so no WM_ENABLE is sent. Enabling an enabled window compares FALSE with
  // FALSE and leaves here; the negation also reduces any nonzero bEnable to a plain truth value.
  if (wasDisabled == !bEnable) return wasDisabled;
  rec->style = bEnable ? rec->style & ~WS_DISABLED : rec->style | WS_DISABLED;
  // The style is already updated and focus is dropped before WM_ENABLE goes out, so a handler that
  // calls IsWindowEnabled sees the new state.
  if (!bEnable && Ws().Focus() == m_hWnd) Ws().SetFocus(nullptr);
  SendMessage(WM_ENABLE, bEnable, 0);
  return wasDisabled;
}

DWORD CWnd::GetStyle() const {
  zplat::WindowRef rec = Ws().Find(m_hWnd);
  return rec != nullptr ? rec->style : 0;
}

DWORD CWnd::GetExStyle() const {
  zplat::WindowRef rec = Ws().Find(m_hWnd);
  return rec != nullptr ? rec->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  zplat::WindowRef rec = Ws().Find(m_hWnd);
  if (rec == nullptr) return FALSE;
  // Removal comes first, so a bit present in both masks ends up set. Style 6 with remove 2 and add
  // 1 becomes 5.
  DWORD style = (rec->style & ~dwRemove) | dwAdd;
  if (style == rec->style) return FALSE;
  Ws().SetStyle(m_hWnd, style);
  // The zero position and size are placeholders, masked by the no-move and no-size flags; the call
  // exists to apply the caller's extra flags.
  if (nFlags != 0) SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

CWnd* CWnd::GetParent() const {
  zplat::WindowRef rec = Ws().Find(m_hWnd);
  return rec != nullptr ? FromHandle(rec->parent) : nullptr;
}

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(Ws().ChildById(m_hWnd, static_cast<UINT>(nID))); }

int CWnd::GetDlgCtrlID() const {
  zplat::WindowRef rec = Ws().Find(m_hWnd);
  return rec != nullptr ? static_cast<int>(rec->id) : 0;
}

void CWnd::SetWindowText(LPCWSTR lpszString) { SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString)); }

// Reads the stored text without sending a message, unlike SetWindowText, so a window procedure has
// no say in the result.
std::u16string CWnd::GetWindowText() const {
  zplat::WindowRef rec = Ws().Find(m_hWnd);
  return rec != nullptr ? rec->text : std::u16string();
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  // The message carries the font's handle rather than the CFont object, and a null pFont is sent
  // as a null handle.
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont != nullptr ? pFont->m_hObject : nullptr), bRedraw);
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  return reinterpret_cast<HICON>(
      SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL) { Ws().Invalidate(m_hWnd, lpRect); }

CWnd* CWnd::SetFocus() { return FromHandle(Ws().SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(Ws().Focus()); }

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (*lpfnTimer)(HWND, UINT, UINT_PTR, DWORD)) {
  return Ws().SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return Ws().KillTimer(m_hWnd, nIDEvent) ? TRUE : FALSE; }
