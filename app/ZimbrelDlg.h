// The main dialog: the program's one window, the hub every feature reaches
// through its members, and the automation object pages call.
#pragma once

#include "Afx.h"
#include "../portal/NavLinks.h"
#include "../res/resource.h"

class CTabManager;
class CStaticEx;

// Text colour of the navigation and clear-cache links and the two static texts.
constexpr COLORREF TEXT_COLOR = RGB(167, 237, 247);

// The hover-focus timer: gives the focus (and so the hover image) to the
// caption or tab close button under the pointer.
constexpr UINT_PTR IDT_HOVER = 1;
constexpr UINT HOVER_PERIOD_MS = 200;

// The notification-area icon's callback message and its menu's commands.
constexpr UINT WM_TRAYICON = WM_USER + 101;
constexpr UINT ID_TRAY_EXIT = 10005;
constexpr UINT ID_TRAY_SHOW = 10008;

// What ClearFolder leaves in m_nClearFailures when it could not search the
// folder it was given at all.
constexpr int CLEAR_NOT_SEARCHED = -1;

class CZimbrelDlg : public CDialogEx, public IDispatch {
  DECLARE_MESSAGE_MAP()
  DECLARE_EVENTSINK_MAP()

 public:
  explicit CZimbrelDlg(CWnd* pParent = nullptr);
  ~CZimbrelDlg() override;
  enum { IDD = IDD_MAIN };

  HICON m_hIcon;
  CBrush m_brBackground;
  CBitmapButton m_btnMin;
  CBitmapButton m_btnMax;
  CBitmapButton m_btnClose;
  bool m_bInitialized;
  CBitmapButton m_btnLine1;
  CBitmapButton m_btnLine2;
  CBitmapButton m_btnGrip;
  NOTIFYICONDATAW m_nid;
  CTabManager* m_pTabManager;
  NavLabel m_navLabels[NAV_LINK_COUNT];
  RECT m_rcClearCache;
  CStaticEx* m_pClearCacheLabel;
  int m_nClearFailures;  // entries the last ClearFolder left behind, or CLEAR_NOT_SEARCHED
  bool m_bMaximized;

  // IDispatch: the automation object handed to pages, and its methods.
  static const AFX_SCRIPT_METHOD m_scriptMethods[];
  HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
  HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Creates the navigation labels and the clear-cache label.
  BOOL CreateLinkLabels();
  // Deletes every file below `folder` and keeps every folder; never follows a
  // link. Leaves in m_nClearFailures how many entries stayed.
  void ClearFolder(LPCWSTR folder);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  void OnDestroy();
  void OnBnClickedTab(UINT nID);

  // Window chrome and layout.
  void OnBnClickedMin();
  void OnBnClickedMax();
  void OnBnClickedClose();
  void OnSize(UINT nType, int cx, int cy);
  LRESULT OnNcHitTest(CPoint point);
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  void OnNcLButtonDown(UINT nHitTest, CPoint point);
  void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnTimer(UINT_PTR nIDEvent);
  void OnTrayShow();
  void OnTrayExit();
  // A tab's browser finished a document (top frame or sub-frame).
  void OnDocumentComplete(UINT id, IDispatch* pDisp, VARIANT* URL);

 private:
  // The steps of a press and a move on the dialog's own surface.
  void OpenLinkAt(CPoint point);
  void HoverLinks(CPoint point);
  void CreateClearCacheLabel();
  void ClearCacheAt(CPoint point);
  void HoverClearCache(CPoint point);
};
