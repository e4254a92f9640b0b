#include "WinApp.h"

namespace {
CWinApp* g_app = nullptr;
}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCWSTR) { g_app = this; }
CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

void CWinApp::SetRegistryKey(LPCWSTR lpszRegistryKey) {
  // The key only names where settings would go; nothing is stored.
  m_strRegistryKey = lpszRegistryKey != nullptr ? lpszRegistryKey : u"";
}

CWinApp* AfxGetApp() { return g_app; }

int AfxWinMain() {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return -1;
  // A program whose InitInstance returns FALSE has done all its work there.
  if (!app->InitInstance()) return app->ExitInstance();
  return app->ExitInstance();
}

void AfxEnableControlContainer() {}
