// The main dialog as the automation object that pages call: one method,
// "JSCallCpp"(title, address), which opens the address in a tab; and the
// hand-over of that object to every completed document of a tab.
#include "../app/ZimbrelDlg.h"
#include "../controls/ExplorerWebeb.h"
#include "TabManager.h"

#include <string_view>

namespace {
constexpr DISPID DISPID_JSCALLCPP = 123;

bool IsName(const OLECHAR* name, const char16_t* expected) {
  if (name == nullptr) return false;
  while (*name != 0 && *name == *expected) {
    ++name;
    ++expected;
  }
  return *name == *expected;
}

// Scripts may open web addresses only: the scheme (RFC 3986) is http or https.
bool IsWebAddress(const OLECHAR* address) {
  std::u16string scheme;
  for (const OLECHAR* p = address; *p != u':'; ++p) {
    char16_t c = *p;
    bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    bool other = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
    if (c == 0 || !(letter || (other && p != address))) return false;
    scheme.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c);
  }
  return scheme == u"http" || scheme == u"https";
}

const AFX_SCRIPT_METHOD* FindMethod(const OLECHAR* name) {
  for (const AFX_SCRIPT_METHOD* p = CZimbrelDlg::m_scriptMethods; p->lpszName != nullptr; ++p)
    if (IsName(name, p->lpszName)) return p;
  return nullptr;
}

const AFX_SCRIPT_METHOD* FindMethod(DISPID dispid) {
  for (const AFX_SCRIPT_METHOD* p = CZimbrelDlg::m_scriptMethods; p->lpszName != nullptr; ++p)
    if (p->dispid == dispid) return p;
  return nullptr;
}

// Exactly the method's arguments, each of exactly its type (arriving last first).
bool HasShape(const DISPPARAMS* pParams, const AFX_SCRIPT_METHOD* pMethod) {
  std::string_view codes = pMethod->lpszParams;
  if (pParams == nullptr || pParams->cArgs != codes.size() || (!codes.empty() && pParams->rgvarg == nullptr))
    return false;
  for (size_t i = 0; i < codes.size(); ++i)
    if (pParams->rgvarg[codes.size() - 1 - i].vt != AfxVarTypeOfVts(codes[i])) return false;
  return true;
}
}  // namespace

// The methods pages may call; pages learn this table through the layer.
const AFX_SCRIPT_METHOD CZimbrelDlg::m_scriptMethods[] = {
  {u"JSCallCpp", DISPID_JSCALLCPP, VTS_BSTR VTS_BSTR},
  {nullptr, 0, nullptr}
};

BEGIN_EVENTSINK_MAP(CZimbrelDlg, CDialogEx)
  ON_EVENT_RANGE(CZimbrelDlg, TAB_ID_FIRST + BROWSER_ID_OFFSET, TAB_ID_FIRST + TAB_ID_COUNT + BROWSER_ID_OFFSET,
                 DISPID_DOCUMENTCOMPLETE, OnDocumentComplete, VTS_DISPATCH VTS_PVARIANT)
END_EVENTSINK_MAP()

HRESULT CZimbrelDlg::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (riid == IID_IDispatch || riid == IID_IUnknown) {
    *ppvObject = static_cast<IDispatch*>(this);  // no count: the dialog outlives every page
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

ULONG CZimbrelDlg::AddRef() { return 1; }
ULONG CZimbrelDlg::Release() { return 1; }
HRESULT CZimbrelDlg::GetTypeInfoCount(UINT*) { return E_NOTIMPL; }
HRESULT CZimbrelDlg::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT CZimbrelDlg::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) {
  if (cNames != 1 || rgszNames == nullptr || rgDispId == nullptr) return E_NOTIMPL;
  const AFX_SCRIPT_METHOD* pMethod = FindMethod(rgszNames[0]);
  if (pMethod == nullptr) return E_NOTIMPL;
  rgDispId[0] = pMethod->dispid;
  return S_OK;
}

HRESULT CZimbrelDlg::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams, VARIANT*, EXCEPINFO*,
                            UINT*) {
  const AFX_SCRIPT_METHOD* pMethod = FindMethod(dispIdMember);
  if (pMethod == nullptr || !HasShape(pDispParams, pMethod)) return E_NOTIMPL;
  // JSCallCpp, the table's one method. Arguments arrive last first: the title
  // is the script's first argument.
  BSTR title = pDispParams->rgvarg[1].bstrVal;
  BSTR address = pDispParams->rgvarg[0].bstrVal;
  if (title == nullptr || address == nullptr) return S_OK;
  if (!IsWebAddress(address)) return S_OK;  // javascript:, file: and the like open nothing
  // The tab's record would cut it, and the cut address is another page: nothing opens.
  if (SysStringLen(address) >= sizeof(TabEntry::szAddress) / sizeof(WCHAR)) return S_OK;
  OpenLink(title, m_pTabManager, OPEN_IN_TAB, address);
  return S_OK;
}

void CZimbrelDlg::OnDocumentComplete(UINT id, IDispatch*, VARIANT*) {
  if (m_pTabManager == nullptr) return;
  CExplorerWebeb* pBrowser = nullptr;
  for (const TabEntry& entry : m_pTabManager->m_entries) {
    if (entry.pBrowser != nullptr && entry.pBrowser->GetDlgCtrlID() == static_cast<int>(id)) {
      pBrowser = entry.pBrowser;
      break;
    }
  }
  if (pBrowser == nullptr) return;

  // Always the top-level document, whichever frame completed.
  IDispatch* pDocument = pBrowser->Document();
  if (pDocument == nullptr) return;
  IHTMLDocument2* pHtml = nullptr;
  if (FAILED(pDocument->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&pHtml))) || pHtml == nullptr) {
    pDocument->Release();
    return;
  }
  IDispatch* pScript = nullptr;
  if (FAILED(pHtml->get_Script(&pScript)) || pScript == nullptr) {
    pHtml->Release();
    pDocument->Release();
    return;
  }

  VARIANT argument;
  VariantInit(&argument);
  argument.vt = VT_DISPATCH;
  argument.pdispVal = static_cast<IDispatch*>(this);
  AddRef();
  OLECHAR name[] = u"SaveCppObject";
  LPOLESTR names[] = {name};
  DISPID dispid = 0;
  if (pScript->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid) >= 0) {
    DISPPARAMS params{&argument, nullptr, 1, 0};
    pScript->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  }
  VariantClear(&argument);  // balances the AddRef above

  pScript->Release();
  pHtml->Release();
  pDocument->Release();
}
