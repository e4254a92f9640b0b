/*
 * Builds the main dialog, paints it and tears it down. OnInitDialog loads the button images, adds
 * the tray icon and starts the hover timer, then creates the tab manager, which the first page
 * needs, and the link labels. m_bInitialized holds back layout until that is done, and a posted
 * WM_SIZE then starts the first pass. On the way out OnDestroy removes the tray icon, and the
 * destructor frees the tab manager and the clear-cache label.
 */
#include "ZimbrelDlg.h"

#include "../controls/StaticEx.h"
#include "PortalConfig.h"
#include "../tabs/TabManager.h"

BEGIN_MESSAGE_MAP(CZimbrelDlg, CDialogEx)
  ON_WM_SYSCOMMAND()
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_BN_CLICKED(IDC_MIN, OnBnClickedMin)
  ON_BN_CLICKED(IDC_MAX, OnBnClickedMax)
  ON_BN_CLICKED(IDC_CLOSE, OnBnClickedClose)
  ON_CONTROL_RANGE(BN_CLICKED, TAB_ID_FIRST, TAB_ID_FIRST + TAB_ID_COUNT, OnBnClickedTab)
  ON_WM_CTLCOLOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_COMMAND(ID_TRAY_EXIT, OnTrayExit)
  ON_COMMAND(ID_TRAY_SHOW, OnTrayShow)
  ON_WM_NCHITTEST()
  ON_WM_GETMINMAXINFO()
  ON_WM_SETCURSOR()
  ON_WM_NCLBUTTONDOWN()
END_MESSAGE_MAP()

CZimbrelDlg::CZimbrelDlg(CWnd* pParent) : CDialogEx(IDD_MAIN, pParent), m_nid{} {
  // Only the portal's own pages may receive this automation object and call
  // it; they learn its methods from the table.
  AfxSetTrustedScriptOrigins(ZIMBREL_PORTAL_ORIGINS);
  // The cast picks the IDispatch base, whose address differs from the dialog's own. The destructor
  // revokes with the same cast, so both calls name the same pointer.
  AfxRegisterScriptMethods(static_cast<IDispatch*>(this), m_scriptMethods);
  for (NavLabel& slot : m_navLabels) slot = NavLabel{nullptr, RECT{0, 0, 0, 0}};
  m_rcClearCache = RECT{0, 0, 0, 0};
  m_hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME));
  m_bInitialized = false;
  m_pTabManager = nullptr;
  m_pClearCacheLabel = nullptr;
  m_nClearFailures = 0;
  m_bMaximized = false;
}

CZimbrelDlg::~CZimbrelDlg() {
  AfxRevokeScriptMethods(static_cast<IDispatch*>(this));
  // Both pointers are still null when the dialog never ran OnInitDialog, as in the ClearFolder
  // bench.
  if (m_pTabManager != nullptr) {
    delete m_pTabManager;
    m_pTabManager = nullptr;
  }
  if (m_pClearCacheLabel != nullptr) {
    m_pClearCacheLabel->DestroyWindow();
    delete m_pClearCacheLabel;
    m_pClearCacheLabel = nullptr;
  }
}

void CZimbrelDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_MIN, m_btnMin);
  DDX_Control(pDX, IDC_MAX, m_btnMax);
  DDX_Control(pDX, IDC_CLOSE, m_btnClose);
  DDX_Control(pDX, IDC_LINE1, m_btnLine1);
  DDX_Control(pDX, IDC_LINE2, m_btnLine2);
  DDX_Control(pDX, IDC_GRIP, m_btnGrip);
}

BOOL CZimbrelDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();

  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  SetWindowText(u"Tolvo星澜");

  CBitmap tile;
  tile.LoadBitmap(IDB_BACKGROUND);
  // The brush keeps its own copy of the pattern, so the bitmap can be deleted right after.
  m_brBackground.Attach(CreatePatternBrush(tile));
  tile.DeleteObject();

  m_btnMin.LoadBitmaps(IDB_MIN_NORMAL, IDB_MIN_PRESSED, IDB_MIN_FOCUS);
  // SizeToContent takes the size from the loaded bitmap, so LoadBitmaps must come first.
  m_btnMin.SizeToContent();
  m_btnMax.LoadBitmaps(IDB_MAX_NORMAL, IDB_MAX_PRESSED, IDB_MAX_FOCUS);
  m_btnMax.SizeToContent();
  m_btnClose.LoadBitmaps(IDB_CLOSE_NORMAL, IDB_CLOSE_PRESSED, IDB_CLOSE_FOCUS);
  m_btnClose.SizeToContent();
  m_btnLine1.LoadBitmaps(IDB_LINE, IDB_LINE, IDB_LINE);
  m_btnLine1.SizeToContent();
  m_btnLine2.LoadBitmaps(IDB_LINE, IDB_LINE, IDB_LINE);
  m_btnLine2.SizeToContent();

  m_nid.cbSize = NOTIFYICONDATAW_SIZE;
  m_nid.hWnd = m_hWnd;
  m_nid.uID = IDR_MAINFRAME;
  m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  // WM_TRAYICON has no message map entry, so it ends up in DefWindowProc, which opens the menu or
  // shows the window.
  m_nid.uCallbackMessage = WM_TRAYICON;
  m_nid.hIcon = m_hIcon;
  wnsprintfW(m_nid.szTip, 128, u"%s", u"Tolvo星澜");
  Shell_NotifyIconW(NIM_ADD, &m_nid);

  SetTimer(IDT_HOVER, HOVER_PERIOD_MS, nullptr);

  m_pTabManager = new CTabManager;
  m_pTabManager->m_pDlg = this;

  auto* pLogo = new CBitmapButton;
  pLogo->m_bDeleteWhenDestroyed = true;  // nobody keeps it; it goes with its window
  pLogo->Create(u"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(15, 5, 79, 69), this, 0);
  pLogo->LoadBitmaps(IDB_LOGO, IDB_LOGO, IDB_LOGO);

  m_btnGrip.LoadBitmaps(IDB_GRIP, IDB_GRIP, IDB_GRIP);
  m_btnGrip.SizeToContent();

  OpenLink(u"游戏中心", m_pTabManager, OPEN_IN_TAB, ZIMBREL_PORTAL_BASE u"/zimbrel_game.php");

  CreateLinkLabels();

  // OnSize walks m_pTabManager->m_entries without a null test, so this may be set only once the
  // tab manager exists.
  m_bInitialized = true;
  // The first layout pass runs once the loop takes this; it measures the window itself.
  PostMessage(WM_SIZE, SIZE_RESTORED, 0);
  return TRUE;
}

void CZimbrelDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  if ((nID & 0xFFF0) == 0x10) return;  // ids 16 to 31 do nothing
  CDialogEx::OnSysCommand(nID, lParam);
}

void CZimbrelDlg::OnPaint() {
  if (IsIconic()) {
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    int cxIcon = GetSystemMetrics(SM_CXICON);
    int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    // The added 1 rounds an odd margin up: a client width of 35 and a 32-pixel icon give (35 - 32
    // + 1) / 2 = 2.
    int x = (rect.Width() - cxIcon + 1) / 2;
    int y = (rect.Height() - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
    return;
  }
  CPaintDC dc(this);
  CRect rect;
  GetClientRect(&rect);
  CDC memDC;
  memDC.CreateCompatibleDC(&dc);
  CBitmap background;
  background.LoadBitmap(IDB_BACKGROUND);
  BITMAP bm{};
  background.GetObject(sizeof bm, &bm);
  CBitmap* pOld = memDC.SelectObject(&background);
  dc.StretchBlt(0, 0, rect.Width(), rect.Height(), &memDC, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  // A bitmap still selected into a device context cannot be deleted, so the old one goes back
  // first.
  if (pOld != nullptr) memDC.SelectObject(pOld);
  background.DeleteObject();
  memDC.DeleteDC();
}

HCURSOR CZimbrelDlg::OnQueryDragIcon() { return m_hIcon; }

HBRUSH CZimbrelDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH hbr = CDialogEx::OnCtlColor(pDC, pWnd, nCtlColor);
  if (pWnd == this) return m_brBackground;
  if (pWnd != nullptr && (pWnd->GetDlgCtrlID() == IDC_VERSION || pWnd->GetDlgCtrlID() == IDC_BOSSKEY)) {
    pDC->SetTextColor(TEXT_COLOR);
    pDC->SetBkMode(TRANSPARENT);
    // The null brush paints nothing behind these two texts, so the dialog's background shows
    // through.
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  }
  return hbr;
}

void CZimbrelDlg::OnDestroy() {
  CDialogEx::OnDestroy();
  // The shell finds the icon by the hWnd and uID stored in m_nid, so these must stay as
  // OnInitDialog set them.
  Shell_NotifyIconW(NIM_DELETE, &m_nid);
}

void CZimbrelDlg::OnBnClickedTab(UINT nID) {
  if (m_pTabManager != nullptr) m_pTabManager->ActivateTab(static_cast<int>(nID));
}
