/*
 * Wraps the WebBrowser control, reaching its methods and properties by dispatch id through
 * InvokeHelper.
 */
#include "ExplorerWebeb.h"

IMPLEMENT_DYNCREATE(CExplorerWebeb, CWnd)

namespace {
constexpr DISPID DISPID_NAVIGATE = 104;
constexpr DISPID DISPID_DOCUMENT = 203;
}  // namespace

BOOL CExplorerWebeb::Create(LPCWSTR, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                            UINT nID, void*) {
  return CreateControl(CLSID_WebBrowser, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

void CExplorerWebeb::Navigate(LPCWSTR lpszAddress) {
  // InvokeHelper reads its variable arguments by this list, so types and count must match the call
  // below.
  static const BYTE params[] = VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT;
  InvokeHelper(DISPID_NAVIGATE, DISPATCH_METHOD, VT_EMPTY, nullptr, params, lpszAddress, nullptr, nullptr, nullptr,
               nullptr);
}

IDispatch* CExplorerWebeb::Document() {
  IDispatch* document = nullptr;
  // The returned reference is passed on without another AddRef.
  InvokeHelper(DISPID_DOCUMENT, DISPATCH_PROPERTYGET, VT_DISPATCH, &document, nullptr);
  return document;
}
