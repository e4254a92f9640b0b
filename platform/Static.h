// Static text controls.
#pragma once

#include "Wnd.h"

// A CWnd whose child id defaults to 0xffff when none is given.
class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)

 public:
  BOOL Create(LPCWSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xffff);
};
