// Message maps: static tables that bind messages and command ids to member
// handlers, searched from the most derived class to its bases.
#pragma once

#include "WinConst.h"

class CCmdTarget;

// One row of a message map. Rows for plain window messages leave the code and both ids at 0;
// command rows fill them in. A row of zeros with a null pfn ends the table.
struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // window message; WM_COMMAND for commands
  UINT nCode;     // notification code of a command
  UINT nID;       // first command id
  UINT nLastID;   // last command id
  // A plain function pointer, so all rows have one type whatever the handler's signature; the
  // thunk behind it unpacks the parameters.
  LRESULT (*pfn)(CCmdTarget* self, WPARAM wParam, LPARAM lParam);
};

struct AFX_MSGMAP {
  // A function instead of a pointer to the map, so the base map, a local static, is built when it
  // is first asked for and start-up order does not matter.
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Leaves the class in its protected section, so members declared after it are protected unless
// another access specifier follows.
#define DECLARE_MESSAGE_MAP()                    \
 protected:                                      \
  static const AFX_MSGMAP* GetThisMessageMap();  \
  const AFX_MSGMAP* GetMessageMap() const override;

// Opens the body of GetThisMessageMap and its row table, which END_MESSAGE_MAP must close; only
// row macros belong between the two. The aliases ThisClass and TheBaseClass let the thunks and the
// closing macro name the classes without being given them again.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                          \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }    \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                    \
    using ThisClass [[maybe_unused]] = theClass;                                                       \
    using TheBaseClass [[maybe_unused]] = baseClass;                                                    \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
// Adds the closing row of zeros, links the table to the base class's map and ends the function
// that BEGIN_MESSAGE_MAP opened.
#define END_MESSAGE_MAP()                                                  \
  {0, 0, 0, 0, nullptr}                                                    \
  }                                                                        \
  ;                                                                        \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, \
                                        &_messageEntries[0]};              \
  return &messageMap;                                                      \
  }

// Wraps a handler call in a lambda without captures, which converts to the pointer type of pfn.
// The cast is unchecked, so a row may run only on an object of the class whose map holds it. A
// body can use self_, wParam_ and lParam_, and must return a value; a comma outside parentheses
// would split the macro argument.
#define AFX_THUNK(body) [](CCmdTarget* p_, WPARAM wParam_, LPARAM lParam_) -> LRESULT { \
  auto* self_ = static_cast<ThisClass*>(p_);                                            \
  (void)wParam_;                                                                         \
  (void)lParam_;                                                                         \
  body                                                                                   \
}

// Reads both halves as signed 16-bit numbers, so positions left of or above the origin stay
// negative: a low half of 0xFFFF gives x = -1, where LOWORD would give 65535.
#define AFX_POINT_LPARAM CPoint(GET_X_LPARAM(lParam_), GET_Y_LPARAM(lParam_))

// Window messages.
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, AFX_THUNK(self_->OnPaint(); return 0;)},
// The low half of lParam is the width and the high half the height: 0x00C80140 gives 320 by 200.
#define ON_WM_SIZE() \
  {WM_SIZE, 0, 0, 0, AFX_THUNK(self_->OnSize(static_cast<UINT>(wParam_), LOWORD(lParam_), HIWORD(lParam_)); return 0;)},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, AFX_THUNK(self_->OnTimer(wParam_); return 0;)},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, AFX_THUNK(self_->OnDestroy(); return 0;)},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, AFX_THUNK(self_->OnClose(); return 0;)},
#define ON_WM_LBUTTONDOWN() \
  {WM_LBUTTONDOWN, 0, 0, 0, AFX_THUNK(self_->OnLButtonDown(static_cast<UINT>(wParam_), AFX_POINT_LPARAM); return 0;)},
#define ON_WM_LBUTTONUP() \
  {WM_LBUTTONUP, 0, 0, 0, AFX_THUNK(self_->OnLButtonUp(static_cast<UINT>(wParam_), AFX_POINT_LPARAM); return 0;)},
#define ON_WM_MOUSEMOVE() \
  {WM_MOUSEMOVE, 0, 0, 0, AFX_THUNK(self_->OnMouseMove(static_cast<UINT>(wParam_), AFX_POINT_LPARAM); return 0;)},
#define ON_WM_MOUSEHOVER() \
  {WM_MOUSEHOVER, 0, 0, 0, AFX_THUNK(self_->OnMouseHover(static_cast<UINT>(wParam_), AFX_POINT_LPARAM); return 0;)},
#define ON_WM_MOUSELEAVE() {WM_MOUSELEAVE, 0, 0, 0, AFX_THUNK(self_->OnMouseLeave(); return 0;)},
// The handler's hit-test code is the result of the message, so it is returned instead of 0.
#define ON_WM_NCHITTEST() {WM_NCHITTEST, 0, 0, 0, AFX_THUNK(return self_->OnNcHitTest(AFX_POINT_LPARAM);)},
#define ON_WM_NCLBUTTONDOWN() \
  {WM_NCLBUTTONDOWN, 0, 0, 0, AFX_THUNK(self_->OnNcLButtonDown(static_cast<UINT>(wParam_), AFX_POINT_LPARAM); return 0;)},
// wParam is the window under the cursor; lParam carries the hit-test code in its low half and the
// mouse message in its high half. The handler's answer is returned to the sender.
#define ON_WM_SETCURSOR()                                                                           \
  {WM_SETCURSOR, 0, 0, 0,                                                                           \
   AFX_THUNK(return self_->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_)),          \
                                       LOWORD(lParam_), HIWORD(lParam_));)},
// lParam is a pointer to the sender's record, which the handler changes in place.
#define ON_WM_GETMINMAXINFO() \
  {WM_GETMINMAXINFO, 0, 0, 0, AFX_THUNK(self_->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam_)); return 0;)},
#define ON_WM_SYSCOMMAND() \
  {WM_SYSCOMMAND, 0, 0, 0, AFX_THUNK(self_->OnSysCommand(static_cast<UINT>(wParam_), lParam_); return 0;)},
#define ON_WM_QUERYDRAGICON() \
  {WM_QUERYDRAGICON, 0, 0, 0, AFX_THUNK(return reinterpret_cast<LRESULT>(self_->OnQueryDragIcon());)},
// The device context belongs to the sender, so dc_ just borrows it and drops the handle before its
// destructor runs. The colour messages are numbered in a row from WM_CTLCOLORMSGBOX, so the
// subtraction gives the control type: WM_CTLCOLOREDIT becomes 1. The brush is the result of the
// message.
#define AFX_CTLCOLOR_ENTRY(msg)                                                                     \
  {msg, 0, 0, 0,                                                                                    \
   AFX_THUNK(CDC dc_; dc_.m_hDC = reinterpret_cast<HDC>(wParam_);                                   \
             HBRUSH br_ = self_->OnCtlColor(&dc_, CWnd::FromHandle(reinterpret_cast<HWND>(lParam_)), \
                                            msg - WM_CTLCOLORMSGBOX);                               \
             dc_.m_hDC = nullptr; return reinterpret_cast<LRESULT>(br_);)},
// One handler serves all these messages, so it must use its third argument to tell the control
// types apart.
#define ON_WM_CTLCOLOR()                                                                      \
  AFX_CTLCOLOR_ENTRY(WM_CTLCOLORMSGBOX) AFX_CTLCOLOR_ENTRY(WM_CTLCOLOREDIT)                   \
  AFX_CTLCOLOR_ENTRY(WM_CTLCOLORLISTBOX) AFX_CTLCOLOR_ENTRY(WM_CTLCOLORBTN)                   \
  AFX_CTLCOLOR_ENTRY(WM_CTLCOLORDLG) AFX_CTLCOLOR_ENTRY(WM_CTLCOLORSCROLLBAR)                 \
  AFX_CTLCOLOR_ENTRY(WM_CTLCOLORSTATIC)
// The member gets both parameters unchanged, and its return value becomes the result of the
// message.
#define ON_MESSAGE(msg, memberFxn) {msg, 0, 0, 0, AFX_THUNK(return self_->memberFxn(wParam_, lParam_);)},

// Commands (WM_COMMAND): menu commands and control notifications.
#define ON_COMMAND(id, memberFxn) {WM_COMMAND, 0, id, id, AFX_THUNK(self_->memberFxn(); return 1;)},
#define ON_BN_CLICKED(id, memberFxn) {WM_COMMAND, BN_CLICKED, id, id, AFX_THUNK(self_->memberFxn(); return 1;)},
// The handler gets the id from the low half of wParam, so one function can serve many controls:
// with a range of 100 to 109, control 103 calls it with 103.
#define ON_CONTROL_RANGE(code, idFirst, idLast, memberFxn) \
  {WM_COMMAND, code, idFirst, idLast, AFX_THUNK(self_->memberFxn(LOWORD(wParam_)); return 1;)},
