// An object the layer handed to a page, as the page sees it: a real
// IDispatchEx with exactly the methods the layer described. A call of the
// right shape goes to the layer with the address of the calling frame's
// document, which the script engine names through the caller's service
// provider; a call of another shape, or one whose caller cannot be told,
// fails in the page and never reaches the layer.
#pragma once

#include <string>
#include <vector>

#include "host/PageValue.h"

#include "Win32Api.h"
#include "Win32ComRef.h"
#include <dispex.h>

namespace zhost {

class Win32BrowserSite;

// A COM object goes only through its own Release, never a base's destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class Win32PageObject final : public IDispatchEx {
 public:
  Win32PageObject(Win32BrowserSite* site, unsigned object, PageMethods methods);
  Win32PageObject(const Win32PageObject&) = delete;
  Win32PageObject& operator=(const Win32PageObject&) = delete;

  // The variant a value of the layer becomes in the page (cleared by the
  // caller with VariantClear); objects become new page objects.
  static void ToVariant(const PageValue& value, Win32BrowserSite* site, VARIANT* out);
  // The positional arguments of a call (named ones such as DISPID_THIS are
  // not the page's arguments), first to last, if they have exactly the
  // method's shape.
  static bool ArgsOf(const DISPPARAMS* params, const PageMethod& method, std::vector<PageValue>* args);

  // IUnknown.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDispatch.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* error, UINT* badArg) override;
  // IDispatchEx.
  HRESULT STDMETHODCALLTYPE GetDispID(BSTR name, DWORD flags, DISPID* id) override;
  HRESULT STDMETHODCALLTYPE InvokeEx(DISPID id, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* error, IServiceProvider* caller) override;
  HRESULT STDMETHODCALLTYPE DeleteMemberByName(BSTR, DWORD) override;
  HRESULT STDMETHODCALLTYPE DeleteMemberByDispID(DISPID) override;
  HRESULT STDMETHODCALLTYPE GetMemberProperties(DISPID id, DWORD fetch, DWORD* properties) override;
  HRESULT STDMETHODCALLTYPE GetMemberName(DISPID id, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE GetNextDispID(DWORD, DISPID id, DISPID* next) override;
  HRESULT STDMETHODCALLTYPE GetNameSpaceParent(IUnknown** parent) override;

 private:
  ~Win32PageObject();
  // Dispatch id n is method n - 1 of the table.
  const PageMethod* MethodOf(DISPID id) const;
  DISPID IdOf(const wchar_t* name) const;

  ULONG m_refs = 1;
  ComRef<Win32BrowserSite> m_site;  // counted: the page may keep the object after its tab closed
  unsigned m_object;
  PageMethods m_methods;
};
#pragma GCC diagnostic pop

}  // namespace zhost
