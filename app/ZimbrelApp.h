// The application: runs the main dialog modally, then ends.
#pragma once

#include "Afx.h"

class CZimbrelApp : public CWinApp {
  DECLARE_MESSAGE_MAP()

 public:
  CZimbrelApp();
  ~CZimbrelApp() override = default;
  BOOL InitInstance() override;
};

extern CZimbrelApp theApp;
