// A text label that paints its own text in a chosen colour over whatever lies beneath.
#pragma once

#include "Afx.h"

class CStaticEx : public CStatic {
  DECLARE_DYNAMIC(CStaticEx)
  DECLARE_MESSAGE_MAP()

 public:
  CStaticEx();
  ~CStaticEx() override = default;

  COLORREF m_crText;  // text colour
  CFont m_font;       // the label's font, attached by whoever creates the label
  bool m_bHover;      // set by the label's owner while it shows the label lifted

 protected:
  void OnPaint();
};
