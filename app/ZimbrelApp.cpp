/*
 * Starts the program through the global theApp: InitInstance prepares the common controls and the
 * shell manager, runs the dialog until it closes, then cleans up.
 */
#include "ZimbrelApp.h"

#include "ZimbrelDlg.h"

BEGIN_MESSAGE_MAP(CZimbrelApp, CWinApp)
  ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CZimbrelApp theApp;

CZimbrelApp::CZimbrelApp() : CWinApp(nullptr) {
  m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

BOOL CZimbrelApp::InitInstance() {
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  CWinApp::InitInstance();
  AfxEnableControlContainer();
  CShellManager* pShellManager = new CShellManager;
  SetRegistryKey(u"应用程序向导生成的本地应用程序");

  CZimbrelDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;

  delete pShellManager;
  // FALSE makes MFC end the program instead of entering its own message loop.
  return FALSE;
}
