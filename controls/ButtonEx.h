// A tab's close button: closes its tab as soon as it is pressed.
#pragma once

#include "Afx.h"

class CZimbrelDlg;

class CButtonEx : public CBitmapButton {
  DECLARE_DYNAMIC(CButtonEx)
  DECLARE_MESSAGE_MAP()

 public:
  CButtonEx() = default;
  ~CButtonEx() override = default;

  CZimbrelDlg* m_pDlg = nullptr;  // the button closes its tab only when set

 protected:
  void PreSubclassWindow() override;
  void OnMouseLeave();
  void OnMouseHover(UINT nFlags, CPoint point);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
};
