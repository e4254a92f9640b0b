// Hosting of embedded controls in windows, and automation calls on them.
#include <cstdarg>
#include <vector>

#include "Com.h"
#include "Wnd.h"
#include "private/WebBrowserControl.h"
#include "private/WindowSystem.h"

// The web browser is the only control known here; any other class id fails before a window is
// made. The unnamed parameters are ignored.
BOOL CWnd::CreateControl(const CLSID& clsid, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID, void*, BOOL, const WCHAR*) {
  if (!(clsid == CLSID_WebBrowser)) return FALSE;
  if (!CreateEx(0, u"WebBrowser", lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID)) return FALSE;
  // The control needs the window's handle, so it comes second. The window's record is where
  // InvokeHelper and BrowserDocumentComplete look for it.
  zplat::WindowSystem::Get().Find(m_hWnd)->control = new zplat::WebBrowserControl(m_hWnd);
  return TRUE;
}

// Packs the variable arguments into variants as pbParamInfo directs and invokes the control. The
// codes 08 4C, for example, read a wide string and then a VARIANT pointer. The arguments must
// match the codes exactly, because va_arg cannot check them.
void CWnd::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...) {
  zplat::WindowRef rec = zplat::WindowSystem::Get().Find(m_hWnd);
  // Here pvRet is left untouched, so the caller should set a default beforehand.
  if (rec == nullptr || rec->control == nullptr) return;
  std::vector<VARIANT> args;
  va_list ap;
  va_start(ap, pbParamInfo);
  for (const BYTE* p = pbParamInfo; p != nullptr && *p != 0; ++p) {
    VARIANT v;
    VariantInit(&v);
    switch (*p) {
      case 0x03: v.vt = VT_I4; v.lVal = va_arg(ap, LONG); break;
      // Strings are copied for the call and freed after it; object and variant pointers are only
      // lent.
      case 0x08: v.vt = VT_BSTR; v.bstrVal = SysAllocString(va_arg(ap, const WCHAR*)); break;
      case 0x09: v.vt = VT_DISPATCH; v.pdispVal = va_arg(ap, IDispatch*); break;
      case 0x4C: v.vt = VT_VARIANT | VT_BYREF; v.pvarVal = va_arg(ap, VARIANT*); break;
      default: va_end(ap); return;  // a parameter kind this layer does not carry
    }
    args.push_back(v);
  }
  va_end(ap);
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());  // automation passes arguments last-first
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  VARIANT result;
  VariantInit(&result);
  HRESULT hr = rec->control->Invoke(dwDispID, IID_NULL, LOCALE_USER_DEFAULT, wFlags, &params, &result, nullptr, nullptr);
  // Both vectors hold the same string pointers, so they are freed through just one of them.
  for (VARIANT& v : args)
    if (v.vt == VT_BSTR) SysFreeString(v.bstrVal);
  if (pvRet == nullptr) {
    VariantClear(&result);
    return;
  }
  // On success the reference in the result passes to the caller and is therefore not cleared. A
  // failure or another result type gives the caller null.
  if (vtRet == VT_DISPATCH) {
    *static_cast<IDispatch**>(pvRet) = SUCCEEDED(hr) && result.vt == VT_DISPATCH ? result.pdispVal : nullptr;
    if (!(SUCCEEDED(hr) && result.vt == VT_DISPATCH)) VariantClear(&result);
    return;
  }
  VariantClear(&result);
}

namespace zplat {

void BrowserDocumentComplete(HWND browser, bool, const std::u16string& url) {
  // DocumentComplete(pDisp, URL) reaches the parent's event sink with the control's id.
  WindowRef rec = WindowSystem::Get().Find(browser);
  if (rec == nullptr || rec->control == nullptr || rec->parent == nullptr) return;
  CWnd* parent = CWnd::FromHandle(rec->parent);
  if (parent == nullptr) return;
  VARIANT address;
  VariantInit(&address);
  address.vt = VT_BSTR;
  address.bstrVal = SysAllocString(url.c_str());
  VARIANT args[2];
  VariantInit(&args[0]);
  VariantInit(&args[1]);
  // Last first again: args[1] is pDisp and args[0] the URL.
  args[1].vt = VT_DISPATCH;
  args[1].pdispVal = rec->control;
  args[0].vt = VT_VARIANT | VT_BYREF;
  // Points at a local that is cleared after the event, so a handler that wants to keep the URL
  // must copy it.
  args[0].pvarVal = &address;
  DISPPARAMS params{args, nullptr, 2, 0};
  parent->OnEvent(rec->id, DISPID_DOCUMENTCOMPLETE, &params);
  VariantClear(&address);
}

// Event arguments arrive last first; `index` counts from the first.
size_t EventArgCount(DISPPARAMS* params) { return params != nullptr ? params->cArgs : 0; }
// With two arguments, index 0 reads rgvarg[1]. The index must be below EventArgCount.
static const VARIANT& EventArg(DISPPARAMS* params, size_t index) { return params->rgvarg[params->cArgs - 1 - index]; }
IDispatch* EventDispatchArg(DISPPARAMS* params, size_t index) {
  const VARIANT& v = EventArg(params, index);
  // The pointer is borrowed from the event: a handler that keeps it needs its own AddRef.
  return v.vt == VT_DISPATCH ? v.pdispVal : nullptr;
}
VARIANT* EventVariantArg(DISPPARAMS* params, size_t index) {
  const VARIANT& v = EventArg(params, index);
  // An argument passed by value is returned as a pointer into the argument array, so it lasts only
  // as long as the event.
  return (v.vt & VT_BYREF) != 0 ? v.pvarVal : const_cast<VARIANT*>(&v);
}
long EventLongArg(DISPPARAMS* params, size_t index) {
  const VARIANT& v = EventArg(params, index);
  // Another type reads as 0, which the caller cannot tell from a real 0.
  return v.vt == VT_I4 ? v.lVal : 0;
}

}  // namespace zplat
