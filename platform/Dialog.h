// Dialogs created from a template, modal or modeless, with data exchange.
#pragma once

#include "GdiObject.h"
#include "Wnd.h"

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
};

// Binds the template's control `nIDC` to the object `rControl`.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class CDialog : public CWnd {
  DECLARE_MESSAGE_MAP()

 public:
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

  // Creates the window from the template and runs its modal loop; returns
  // the value given to EndDialog, or -1 when the window could not be made.
  virtual LONG_PTR DoModal();
  // Creates the window from the template without a loop of its own.
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  void EndDialog(int nResult);
  int ModalResult() const { return m_nModalResult; }
  bool HasEnded() const { return m_bEnded; }

  virtual BOOL OnInitDialog();
  virtual void DoDataExchange(CDataExchange* pDX);
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  virtual void OnOK();
  virtual void OnCancel();
  LRESULT HandleInitDialog(WPARAM, LPARAM);

  UINT m_nIDHelp;
  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;

 private:
  BOOL CreateFromTemplate();
  CFont m_dialogFont;  // the template's font, alive as long as the dialog
  int m_nModalResult = -1;
  bool m_bEnded = false;
};

// The extended dialog base; adds nothing the program relies on.
class CDialogEx : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  using CDialog::CDialog;
};
