// The row of navigation links: their labels, the press that opens one and
// the hover that lifts one. The labels take no mouse input; the dialog
// tests its stored rectangles.
#include "../app/ZimbrelDlg.h"
#include "../controls/StaticEx.h"
#include "../tabs/TabManager.h"

namespace {
bool StrictlyInside(const RECT& rc, CPoint p) {
  return rc.left < p.x && p.x < rc.right && rc.top < p.y && p.y < rc.bottom;
}
}  // namespace

BOOL CZimbrelDlg::CreateLinkLabels() {
  for (int i = 0; i < NAV_LINK_COUNT; ++i) {
    const NavLink& link = g_navLinks[i];
    if (link.szName[0] == 0) break;
    auto* pLabel = new CStaticEx;
    if (!pLabel->Create(link.szName, WS_CHILD | WS_VISIBLE, CRect(100 + 60 * i, 10, 150 + 60 * i, 40), this,
                        static_cast<UINT>(IDC_NAV_FIRST + i))) {
      delete pLabel;  // no window: the hit test and the hover never reach this slot
      break;
    }
    pLabel->m_bDeleteWhenDestroyed = true;  // it lives as long as the dialog's window
    m_navLabels[i].pLabel = pLabel;
    pLabel->ModifyStyle(0, SS_CENTER, SWP_NOSIZE);
    CRect rc;
    GetDlgItem(IDC_NAV_FIRST + i)->GetWindowRect(&rc);
    ScreenToClient(&rc);
    m_navLabels[i].rc = rc;
    HFONT font = CreateFontW(-14, 0, 0, 0, FW_SEMIBOLD, FALSE, TRUE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, u"Terminal");
    pLabel->m_font.Attach(font);
    pLabel->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    pLabel->m_crText = TEXT_COLOR;
  }
  CreateClearCacheLabel();
  return TRUE;
}

void CZimbrelDlg::OpenLinkAt(CPoint point) {
  // Every slot is tested: the rectangles do not overlap, so at most one opens.
  for (int i = 0; i < NAV_LINK_COUNT && m_navLabels[i].pLabel != nullptr; ++i) {
    if (StrictlyInside(m_navLabels[i].rc, point))
      OpenLink(g_navLinks[i].szName, m_pTabManager, g_navLinks[i].nMode, g_navLinks[i].szAddress);
  }
}

void CZimbrelDlg::HoverLinks(CPoint point) {
  for (int i = 0; i < NAV_LINK_COUNT && m_navLabels[i].pLabel != nullptr; ++i) {
    const RECT& rc = m_navLabels[i].rc;
    CStaticEx* pLabel = m_navLabels[i].pLabel;
    CWnd* pWnd = GetDlgItem(IDC_NAV_FIRST + i);
    if (pWnd == nullptr) continue;
    const int width = rc.right - rc.left, height = rc.bottom - rc.top;
    bool inside = StrictlyInside(rc, point);
    if (inside && !pLabel->m_bHover) {
      pWnd->MoveWindow(rc.left, rc.top - 2, width, height, TRUE);
      pLabel->m_bHover = true;
    } else if (!inside && pLabel->m_bHover) {
      // Two pixels below the stored place, not back to it.
      pWnd->MoveWindow(rc.left, rc.top + 2, width, height, TRUE);
      pLabel->m_bHover = false;
    }
  }
}
