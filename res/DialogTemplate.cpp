// The main dialog's template: its window and its eight controls, in the
// order they are created and tabbed through.
#include "Afx.h"
#include "Resources.h"
#include "resource.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kBitmapButton = kChild | WS_TABSTOP | BS_OWNERDRAW | BS_BITMAP;

const zplat::DialogItemTemplate kMainItems[] = {
    {IDC_VERSION, u"Static", u"版本：1.0.1", kChild | WS_GROUP | SS_LEFTNOWORDWRAP, WS_EX_TRANSPARENT, 8, 401, 132, 8},
    {IDC_LINE2, u"Button", u"line2", kChild | WS_TABSTOP | BS_OWNERDRAW, 0, 421, 28, 50, 14},
    {IDC_MIN, u"Button", u"min", kBitmapButton, 0, 475, 7, 50, 14},
    {IDC_MAX, u"Button", u"max", kBitmapButton, 0, 477, 22, 50, 14},
    {IDC_CLOSE, u"Button", u"close", kBitmapButton, 0, 486, 36, 50, 14},
    {IDC_LINE1, u"Button", u"line1", kBitmapButton, 0, 413, 7, 50, 14},
    {IDC_BOSSKEY, u"Static", u"老板来了（ESC）", kChild | WS_GROUP | SS_RIGHT, WS_EX_TRANSPARENT, 438, 398, 100, 8},
    {IDC_GRIP, u"Button", u"Button2", kBitmapButton, 0, 511, 381, 50, 14},
};

const zplat::DialogTemplate kMainDialog = {
    IDD_MAIN,
    WS_POPUP | WS_VISIBLE | DS_SETFONT | DS_FIXEDSYS | DS_3DLOOK,  // 0x9000004C
    WS_EX_APPWINDOW,
    0, 0, 568, 413,
    u"",
    9, 0, 0, 1, u"MS Shell Dlg",
    kMainItems,
};

// Registered before the program starts, like resources linked into it.
const bool kRegistered = (zplat::RegisterDialog(kMainDialog), true);

}  // namespace
