/*
 * Gives the built-in window classes their behaviour. FindWindowClass maps a class name to a
 * procedure, and DefClassProc runs the procedure noted in the window's record; what a class does
 * not handle itself goes on to DefWindowProcW. Controls turn to their parent by message for
 * brushes, owner drawing and clicks. Text, font and the pressed flag live in the record, so a
 * change is stored there first and followed by Invalidate, and WM_PAINT then draws from the
 * record.
 */
#include "private/ClassProcs.h"

#include <optional>

#include "Resources.h"
#include "WinApi.h"
#include "private/GdiTable.h"
#include "private/WindowSystem.h"

namespace zplat {

namespace {

WindowSystem& Ws() { return WindowSystem::Get(); }

// Moves the window's rectangle to the origin: 100,50 to 180,75 becomes 0,0 to 80,25. No frame is
// subtracted, so the client area is the whole window.
RECT ClientOf(const WindowRecord& r) { return RECT{0, 0, r.rc.right - r.rc.left, r.rc.bottom - r.rc.top}; }

// The right and bottom edges lie outside: a width of 80 accepts x from 0 to 79.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

LRESULT DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND: {
      HDC hdc = reinterpret_cast<HDC>(wParam);
      // Asked by message, so a dialog's own handler can supply another brush; the default answer
      // is the WM_CTLCOLORDLG case below.
      auto brush = reinterpret_cast<HBRUSH>(Ws().Send(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
      RECT rc = ClientOf(*Ws().Find(hwnd));
      if (brush != nullptr) FillRect(hdc, &rc, brush);
      return TRUE;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // The text colours stay set in the control's DC for the text it draws next, while the
      // returned brush fills its background.
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNTEXT));
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_CLOSE:
      // A dialog closes through its Cancel command.
      Ws().Send(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

// A press captures the mouse, so moves and the release still arrive when the pointer has left the
// button. The pressed flag follows the pointer in and out, and a click counts only if the release
// happens inside.
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowRef rec = Ws().Find(hwnd);
  switch (msg) {
    case WM_LBUTTONDOWN:
    // The second press of a double click is handled like any other, so fast clicking still gives
    // one command for each release.
    case WM_LBUTTONDBLCLK:
      Ws().SetFocus(hwnd);
      Ws().SetCapture(hwnd);
      if (rec) {
        rec->pressed = true;
        Ws().Invalidate(hwnd, nullptr);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (Ws().Capture() == hwnd) {
        bool in = Inside(ClientOf(*rec), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // Repaints only when the pointer crosses the button's edge, not on each move.
        if (in != rec->pressed) {
          rec->pressed = in;
          Ws().Invalidate(hwnd, nullptr);
        }
      }
      return 0;
    case WM_LBUTTONUP: {
      if (Ws().Capture() != hwnd) return 0;
      // Decided before the capture is released, because WM_CAPTURECHANGED clears the pressed flag
      // this test needs.
      bool click = rec->pressed && Inside(ClientOf(*rec), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      Ws().ReleaseCapture();
      if (!rec) return 0;
      rec->pressed = false;
      Ws().Invalidate(hwnd, nullptr);
      // The command goes out last, when the button's own state is settled, since the parent's
      // handler may close the window.
      if (click && rec->parent != nullptr)
        Ws().Send(rec->parent, WM_COMMAND, MAKEWPARAM(rec->id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Capture lost in the middle of a press lets the button up without a click.
      if (rec->pressed) {
        rec->pressed = false;
        Ws().Invalidate(hwnd, nullptr);
      }
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      // Focus and the disabled state are part of the button's look, so each change needs a
      // repaint.
      Ws().Invalidate(hwnd, nullptr);
      return 0;
    case WM_ERASEBKGND:
      return TRUE;  // the button paints all of itself
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT rc = ClientOf(*rec);
      if ((rec->style & BS_TYPEMASK) == BS_OWNERDRAW) {
        // The bits add up: a held button with the focus carries both ODS_SELECTED and ODS_FOCUS,
        // and the drawing code has to rank them, as CBitmapButton::DrawItem does.
        UINT state = (rec->pressed ? ODS_SELECTED : 0) | (Ws().Focus() == hwnd ? ODS_FOCUS : 0) |
                     ((rec->style & WS_DISABLED) != 0 ? ODS_DISABLED : 0);
        // Lives on the stack, so the receiver may use it only while the message is being handled.
        DRAWITEMSTRUCT dis{ODT_BUTTON, rec->id, 0, ODA_DRAWENTIRE, state, hwnd, hdc, rc, 0};
        if (rec->parent != nullptr) Ws().Send(rec->parent, WM_DRAWITEM, rec->id, reinterpret_cast<LPARAM>(&dis));
      } else {
        auto brush = rec->parent != nullptr ? reinterpret_cast<HBRUSH>(Ws().Send(
                                                  rec->parent, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(hdc),
                                                  reinterpret_cast<LPARAM>(hwnd)))
                                            : nullptr;
        // Without a parent or a brush from it, the standard button face is used.
        FillRect(hdc, &rc, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));
        SelectObject(hdc, reinterpret_cast<HGDIOBJ>(rec->font));
        SetBkMode(hdc, TRANSPARENT);
        DrawTextW(hdc, rec->text.c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowRef rec = Ws().Find(hwnd);
  switch (msg) {
    case WM_NCHITTEST:
      // Statics without SS_NOTIFY let the mouse through to the window beneath.
      return (rec->style & SS_NOTIFY) != 0 ? DefWindowProcW(hwnd, msg, wParam, lParam) : HTTRANSPARENT;
    case WM_ERASEBKGND:
      // Nothing is erased here; WM_PAINT fills the background with the brush it gets from the
      // parent.
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT rc = ClientOf(*rec);
      auto brush = rec->parent != nullptr
                       ? reinterpret_cast<HBRUSH>(Ws().Send(rec->parent, WM_CTLCOLORSTATIC,
                                                            reinterpret_cast<WPARAM>(hdc),
                                                            reinterpret_cast<LPARAM>(hwnd)))
                       : nullptr;
      // With no brush the text is drawn over whatever is already there.
      if (brush != nullptr) FillRect(hdc, &rc, brush);
      SelectObject(hdc, reinterpret_cast<HGDIOBJ>(rec->font));
      // Types not named below, SS_LEFT among them, are left-aligned and wrapped; only
      // SS_LEFTNOWORDWRAP turns wrapping off.
      DWORD type = rec->style & SS_TYPEMASK;
      UINT format = type == SS_CENTER ? DT_CENTER | DT_WORDBREAK
                    : type == SS_RIGHT ? DT_RIGHT | DT_WORDBREAK
                    : type == SS_LEFTNOWORDWRAP ? DT_LEFT
                                                : DT_LEFT | DT_WORDBREAK;
      DrawTextW(hdc, rec->text.c_str(), -1, &rc, format);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

// Translates the low four bits of an SC_SIZE command. A code that names no edge, such as the 0 of
// a bare SC_SIZE, gives nullopt, and the caller then starts no resize.
std::optional<zhost::ResizeEdge> ResizeEdgeOf(unsigned wmsz) {
  using zhost::ResizeEdge;
  switch (wmsz) {
    case WMSZ_LEFT: return ResizeEdge::Left;
    case WMSZ_RIGHT: return ResizeEdge::Right;
    case WMSZ_TOP: return ResizeEdge::Top;
    case WMSZ_TOPLEFT: return ResizeEdge::TopLeft;
    case WMSZ_TOPRIGHT: return ResizeEdge::TopRight;
    case WMSZ_BOTTOM: return ResizeEdge::Bottom;
    case WMSZ_BOTTOMLEFT: return ResizeEdge::BottomLeft;
    case WMSZ_BOTTOMRIGHT: return ResizeEdge::BottomRight;
    default: return std::nullopt;
  }
}

LRESULT BrowserProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) {
    // Shows through only where the host's web view is not drawn yet.
    RECT rc = ClientOf(*Ws().Find(hwnd));
    FillRect(reinterpret_cast<HDC>(wParam), &rc, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return TRUE;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowRef rec = Ws().Find(hwnd);
  if (rec == nullptr) return 0;
  switch (msg) {
    case WM_NCHITTEST: {
      // Hit-test coordinates are screen coordinates, hence not ClientOf. This default reports no
      // caption or border; a window that wants to be dragged or sized by them has to answer
      // WM_NCHITTEST itself.
      RECT r = Ws().ScreenRect(hwnd);
      return Inside(r, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)) ? HTCLIENT : HTNOWHERE;
    }
    case WM_SETCURSOR: {
      // The parent is asked first, and its ancestors through it; a nonzero answer means the cursor
      // is settled and this window leaves it alone.
      if (rec->parent != nullptr && Ws().Send(rec->parent, WM_SETCURSOR, wParam, lParam) != 0) return TRUE;
      // The hit code is the low word; the cast to short keeps negative codes such as HTTRANSPARENT
      // (-1) negative.
      auto hit = static_cast<short>(LOWORD(static_cast<UINT_PTR>(lParam)));
      UINT id = hit == HTLEFT || hit == HTRIGHT               ? IDC_SIZEWE_ID
                : hit == HTTOP || hit == HTBOTTOM             ? IDC_SIZENS_ID
                : hit == HTTOPLEFT || hit == HTBOTTOMRIGHT    ? IDC_SIZENWSE_ID
                : hit == HTTOPRIGHT || hit == HTBOTTOMLEFT    ? IDC_SIZENESW_ID
                                                              : IDC_ARROW_ID;
      // Only a child window hit on neither client area nor sizing border falls past this and
      // leaves the cursor as it is.
      if (hit == HTCLIENT || id != IDC_ARROW_ID || rec->parent == nullptr) {
        SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(id)));
        return TRUE;
      }
      return FALSE;
    }
    case WM_NCLBUTTONDOWN: {
      // Hit codes and sizing codes list the edges in the same order, so an offset converts them:
      // HTRIGHT (11) - HTLEFT (10) + WMSZ_LEFT (1) gives 2, which is WMSZ_RIGHT.
      int hit = static_cast<int>(wParam);
      if (hit == HTCAPTION) Ws().Send(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
      else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)
        Ws().Send(hwnd, WM_SYSCOMMAND, SC_SIZE + static_cast<UINT>(hit - HTLEFT + WMSZ_LEFT), lParam);
      return 0;
    }
    case WM_SYSCOMMAND: {
      // A command sent to a child acts on the whole top-level window, whose surface does the
      // moving and sizing.
      HWND top = Ws().TopLevelOf(hwnd);
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The low four bits carry a detail, not the command: 0xF002 splits into SC_SIZE (0xF000) and
      // edge 2.
      switch (wParam & 0xFFF0) {
        case SC_MOVE: Ws().SurfaceOf(top)->BeginMove(pt); break;
        case SC_SIZE:
          if (auto edge = ResizeEdgeOf(static_cast<unsigned>(wParam & 0xF))) Ws().SurfaceOf(top)->BeginResize(*edge, pt);
          break;
        case SC_MINIMIZE: Ws().Show(top, SW_MINIMIZE); break;
        case SC_MAXIMIZE: Ws().Show(top, SW_SHOWMAXIMIZED); break;
        case SC_RESTORE: Ws().Show(top, SW_RESTORE); break;
        case SC_CLOSE: Ws().Send(top, WM_CLOSE, 0, 0); break;
        default: break;
      }
      return 0;
    }
    case WM_CLOSE:
      Ws().Destroy(hwnd);
      return 0;
    case WM_SETTEXT:
      // The record keeps its own copy, so the caller's buffer may go afterwards; a null pointer
      // clears the text.
      rec->text = lParam != 0 ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
      if (rec->surface != nullptr) rec->surface->SetTitle(rec->text);
      Ws().Invalidate(hwnd, nullptr);
      return TRUE;
    case WM_SETFONT:
      // Only the handle is kept, so whoever set the font must keep it alive while the window uses
      // it.
      rec->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(static_cast<UINT_PTR>(lParam)) != 0) Ws().Invalidate(hwnd, nullptr);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(rec->font);
    case WM_SETICON: {
      // The previous icon goes back to the caller. Both sizes are recorded, but only the big one
      // is passed on to the surface.
      HICON& slot = wParam == ICON_BIG ? rec->iconBig : rec->iconSmall;
      HICON old = slot;
      slot = reinterpret_cast<HICON>(lParam);
      if (rec->surface != nullptr && wParam == ICON_BIG) rec->surface->SetIcon(IconPicture(slot));
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Draws nothing, but the pair marks the window as painted; otherwise the paint request would
      // stay pending.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    default:
      return 0;
  }
}

// An unknown name gets the plain class rather than an error. The tables are static, so the
// returned reference stays valid and can be kept.
const WindowClass& FindWindowClass(std::u16string_view name) {
  static const WindowClass kClasses[] = {
      {u"#32770", DialogProc, false},
      {u"Button", ButtonProc, false},
      {u"Static", StaticProc, false},
      {u"WebBrowser", BrowserProc, true},
  };
  static const WindowClass kPlain{u"", DefWindowProcW, false};
  for (const WindowClass& c : kClasses)
    if (c.name == name) return c;
  return kPlain;
}

LRESULT DefClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowRef rec = Ws().Find(hwnd);
  return rec ? rec->cls->proc(hwnd, msg, wParam, lParam) : 0;
}

}  // namespace zplat
