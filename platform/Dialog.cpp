/*
 * Builds dialogs from templates and runs them. CreateFromTemplate makes a hidden window, sets the
 * font, adds the controls, sends WM_INITDIALOG and only then shows the result. DoModal adds a
 * message loop that lasts until EndDialog sets the shared flag or the window is gone, and then
 * does the clean-up. The Return and Escape keys and closing the window are turned into the OK and
 * Cancel commands, so they take the same path as the buttons.
 */
#include "Dialog.h"

#include <algorithm>
#include <memory>

#include "GdiObject.h"
#include "Resources.h"
#include "WinApi.h"
#include "private/ClassProcs.h"
#include "private/GdiTable.h"
#include "private/WindowSystem.h"

namespace {

zplat::WindowSystem& Ws() { return zplat::WindowSystem::Get(); }

// Multiplies in 64 bits and rounds to nearest for a positive c: 10 * 96 / 72 is (960 + 36) / 72 =
// 13.
int MulDiv(int a, int b, int c) {
  long long v = static_cast<long long>(a) * b;
  return static_cast<int>(v >= 0 ? (v + c / 2) / c : (v - c / 2) / c);
}

}  // namespace

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // A control that already has a window is skipped, so UpdateData can run this again and again.
  if (rControl.m_hWnd != nullptr || pDX == nullptr || pDX->m_pDlgWnd == nullptr) return;
  CWnd* item = pDX->m_pDlgWnd->GetDlgItem(nIDC);
  if (item != nullptr) rControl.SubclassWindow(item->m_hWnd);
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

BOOL CDialog::CreateFromTemplate() {
  const zplat::DialogTemplate* tpl = zplat::FindDialog(m_nIDTemplate);
  if (tpl == nullptr || m_hWnd != nullptr) return FALSE;
  m_bEnded = false;
  // This result stands if the window disappears without EndDialog.
  m_nModalResult = -1;

  // Dialog units follow the metrics of the template's font.
  HFONT font = nullptr;
  int baseX = 8, baseY = 16;
  if ((tpl->style & DS_SETFONT) != 0) {
    // A negative height asks for character height rather than cell height: 9 points at 96 dpi give
    // -12.
    int height = -MulDiv(tpl->pointSize, 96, 72);
    font = CreateFontW(height, 0, 0, 0, tpl->weight, tpl->italic, FALSE, FALSE, tpl->charSet, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, tpl->face);
    zhost::FontMetrics m = Ws().Host().MeasureFont(zplat::FontSpecOf(font));
    // At least 1, since a zero metric would shrink the whole dialog to nothing.
    baseX = std::max(1, m.aveCharWidth);
    baseY = std::max(1, m.height);
  }
  // Horizontal units are a quarter of the average character width, vertical ones an eighth of the
  // height. With 8 by 16, an item at 7,7 sized 50 by 14 becomes 14,14 to 114,42.
  auto toPixels = [&](short x, short y, short cx, short cy) {
    int l = MulDiv(x, baseX, 4), t = MulDiv(y, baseY, 8);
    return RECT{l, t, l + MulDiv(cx, baseX, 4), t + MulDiv(cy, baseY, 8)};
  };

  HWND parent = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
  RECT rc = toPixels(tpl->x, tpl->y, tpl->cx, tpl->cy);
  if (parent == nullptr) {
    RECT work = Ws().Host().WorkArea();  // a dialog without a parent opens on the primary display
    rc = RECT{work.left + rc.left, work.top + rc.top, work.left + rc.right, work.top + rc.bottom};
  }
  // Created without WS_VISIBLE so that it does not appear half built.
  HWND hwnd = Ws().Create(this, tpl->exStyle, u"#32770", tpl->caption != nullptr ? tpl->caption : u"",
                          tpl->style & ~WS_VISIBLE, rc, parent, 0);
  if (hwnd == nullptr) {
    if (font != nullptr) DeleteObject(font);
    return FALSE;
  }
  // The dialog owns the font from here on; its window and controls hold only the handle.
  m_dialogFont.Attach(font);
  if (font != nullptr) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (const zplat::DialogItemTemplate& item : tpl->items) {
    auto control = std::make_unique<CWnd>();
    HWND child = Ws().Create(control.get(), item.exStyle, item.className, item.text != nullptr ? item.text : u"",
                             item.style | WS_CHILD, toPixels(item.x, item.y, item.cx, item.cy), hwnd, item.id);
    // A control that cannot be created is left out and the rest of the dialog still opens.
    if (child == nullptr) continue;
    // The window's record takes over the wrapper object, which would otherwise be destroyed at the
    // end of this pass.
    Ws().Find(child)->ownedWnd = std::move(control);
    if (font != nullptr) ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  SendMessage(WM_INITDIALOG, 0, 0);
  // Handling WM_INITDIALOG may have destroyed the window, hence the new test of the handle here
  // and below.
  if (m_hWnd != nullptr && (tpl->style & WS_VISIBLE) != 0) ShowWindow(SW_SHOW);
  return m_hWnd != nullptr ? TRUE : FALSE;
}

LONG_PTR CDialog::DoModal() {
  if (!CreateFromTemplate()) return -1;
  Ws().RunLoop([this] { return m_bEnded || m_hWnd == nullptr; });
  if (m_hWnd != nullptr) {
    ShowWindow(SW_HIDE);
    DestroyWindow();
  }
  // Deleted only after the windows that use it are gone.
  m_dialogFont.DeleteObject();
  return m_nModalResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  m_nIDTemplate = nIDTemplate;
  m_pParentWnd = pParentWnd;
  return CreateFromTemplate();
}

// Destroys nothing, so a handler can go on using the window after this call; DoModal's loop sees
// the flag later. A dialog opened with Create has no such loop and stays open.
void CDialog::EndDialog(int nResult) {
  m_nModalResult = nResult;
  m_bEnded = true;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CDialog::OnInitDialog() {
  // Runs DoDataExchange, where DDX_Control attaches members to their controls; an override should
  // call this base version before using them.
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  // Dialog keyboard handling: Return stands for OK and Escape for Cancel.
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
    // Goes through the message map like a click, even if the dialog has no such button. The TRUE
    // below marks the key as used up.
    SendMessage(WM_COMMAND, MAKEWPARAM(pMsg->wParam == VK_RETURN ? IDOK : IDCANCEL, BN_CLICKED), 0);
    return TRUE;
  }
  return FALSE;
}

void CDialog::OnOK() { EndDialog(IDOK); }
void CDialog::OnCancel() { EndDialog(IDCANCEL); }
