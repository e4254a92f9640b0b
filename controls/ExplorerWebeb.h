// The window hosting one embedded web browser.
#pragma once

#include "Afx.h"

class CExplorerWebeb : public CWnd {
  DECLARE_DYNCREATE(CExplorerWebeb)

 public:
  CExplorerWebeb() = default;
  ~CExplorerWebeb() override = default;

  BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, void* pContext = nullptr) override;
  // Loads an address.
  void Navigate(LPCWSTR lpszAddress);
  // The loaded document, owned by the caller; null when there is none.
  IDispatch* Document();
};
