// The application object and the program's entry.
#pragma once

#include "CmdTarget.h"
#include "Wnd.h"

constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x01;

class CWinApp : public CCmdTarget {
  DECLARE_MESSAGE_MAP()

 public:
  explicit CWinApp(LPCWSTR lpszAppName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return 0; }
  void SetRegistryKey(LPCWSTR lpszRegistryKey);
  void OnHelp() {}

  CWnd* m_pMainWnd = nullptr;
  DWORD m_dwRestartManagerSupportFlags = 0;
  std::u16string m_strRegistryKey;
};

// The one application object of the process (null before it is constructed).
CWinApp* AfxGetApp();
// Runs the application on the installed host; returns the process's exit code.
int AfxWinMain();
void AfxEnableControlContainer();

// Shell integration object the program keeps for its lifetime; holds nothing here.
class CShellManager {};
