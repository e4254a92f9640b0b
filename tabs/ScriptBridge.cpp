// The main dialog as the automation object that pages call: one method,
// "JSCallCpp"(title, address), which opens the address in a tab.
#include "../app/ZimbrelDlg.h"
#include "TabManager.h"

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
}  // namespace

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
  if (!IsName(rgszNames[0], u"JSCallCpp")) return E_NOTIMPL;
  rgDispId[0] = DISPID_JSCALLCPP;
  return S_OK;
}

HRESULT CZimbrelDlg::Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams, VARIANT*, EXCEPINFO*,
                            UINT*) {
  if (dispIdMember != DISPID_JSCALLCPP) return E_NOTIMPL;
  if (pDispParams == nullptr || pDispParams->cArgs != 2 || pDispParams->rgvarg == nullptr) return E_NOTIMPL;
  if (pDispParams->rgvarg[0].vt != VT_BSTR || pDispParams->rgvarg[1].vt != VT_BSTR) return E_NOTIMPL;
  // Arguments arrive last first: the title is the script's first argument.
  BSTR title = pDispParams->rgvarg[1].bstrVal;
  BSTR address = pDispParams->rgvarg[0].bstrVal;
  if (title == nullptr || address == nullptr) return S_OK;
  OpenLink(title, m_pTabManager, OPEN_IN_TAB, address);
  return S_OK;
}
