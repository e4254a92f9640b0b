/*
 * Answers late-bound COM calls for a browser window: a caller asks GetIDsOfNames for the number of
 * Navigate or Document and passes it to Invoke. Invoke looks the web view up by window handle each
 * time, so a control that outlives its window returns E_FAIL. The reference count decides the
 * lifetime, and the last Release deletes the object.
 */
#include "private/WebBrowserControl.h"

#include <string>

#include "ScriptHost.h"
#include "private/WindowSystem.h"

namespace zplat {

HRESULT WebBrowserControl::QueryInterface(REFIID riid, void** ppvObject) {
  if (ppvObject == nullptr) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch) {
    *ppvObject = static_cast<IDispatch*>(this);
    // The pointer handed out carries its own reference, which the caller must release.
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

ULONG WebBrowserControl::Release() {
  ULONG n = --m_refs;
  if (n == 0) delete this;
  return n;
}

HRESULT WebBrowserControl::GetTypeInfoCount(UINT* pctinfo) {
  if (pctinfo != nullptr) *pctinfo = 0;
  return S_OK;
}

HRESULT WebBrowserControl::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) {
  // One name per call; named arguments, which would follow the member name, are not supported.
  if (cNames != 1 || rgszNames == nullptr || rgDispId == nullptr) return DISP_E_UNKNOWNNAME;
  std::u16string name = rgszNames[0] != nullptr ? rgszNames[0] : u"";
  if (name == u"Navigate") *rgDispId = DISPID_NAVIGATE;
  else if (name == u"Document") *rgDispId = DISPID_DOCUMENT;
  else return DISP_E_UNKNOWNNAME;
  return S_OK;
}

HRESULT WebBrowserControl::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                                  VARIANT* pVarResult, EXCEPINFO*, UINT*) {
  WindowSystem& ws = WindowSystem::Get();
  zhost::WebView* view = ws.WebViewOf(m_browser);
  if (view == nullptr) return E_FAIL;
  if (dispIdMember == DISPID_NAVIGATE && (wFlags & DISPATCH_METHOD) != 0) {
    // Navigate(URL, Flags, TargetFrameName, PostData, Headers): the address comes last-first.
    if (pDispParams == nullptr || pDispParams->cArgs < 1) return DISP_E_BADPARAMCOUNT;
    // With five arguments the URL is rgvarg[4]; with one it is rgvarg[0].
    const VARIANT& url = pDispParams->rgvarg[pDispParams->cArgs - 1];
    if (url.vt != VT_BSTR || url.bstrVal == nullptr) return E_INVALIDARG;
    view->Navigate(url.bstrVal);
    return S_OK;
  }
  if (dispIdMember == DISPID_DOCUMENT && (wFlags & DISPATCH_PROPERTYGET) != 0) {
    if (pVarResult == nullptr) return S_OK;
    VariantInit(pVarResult);
    // Without a document the result stays VT_EMPTY and the call still returns S_OK, so callers
    // must check vt.
    if (IDispatch* document = NewDocumentObject(m_browser)) {
      pVarResult->vt = VT_DISPATCH;
      pVarResult->pdispVal = document;
    }
    return S_OK;
  }
  return DISP_E_MEMBERNOTFOUND;
}

}  // namespace zplat
