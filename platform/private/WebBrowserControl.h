// The embedded web browser: the automation object behind a control-hosting
// window of class "WebBrowser", carried by the host's web view.
#pragma once

#include "Com.h"

namespace zplat {

class WebBrowserControl : public IDispatch {
 public:
  explicit WebBrowserControl(HWND browser) : m_browser(browser) {}
  virtual ~WebBrowserControl() = default;

  static constexpr DISPID DISPID_NAVIGATE = 104;
  static constexpr DISPID DISPID_DOCUMENT = 203;

  HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override;
  HRESULT GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override;
  HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

 private:
  HWND m_browser;
  ULONG m_refs = 1;
};

}  // namespace zplat
