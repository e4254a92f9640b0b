// The pages' side of automation: the document and script objects of a
// browser, the objects handed to pages, and the calls pages make on them.
// Only documents of trusted origins receive objects or may call them.
#pragma once

#include <string>
#include <vector>

#include "Com.h"
#include "host/PageValue.h"

namespace zplat {

// Origins ("scheme://host:port") whose top-level documents may receive
// objects and call them; `list` holds addresses or origins separated by ";".
void SetTrustedScriptOrigins(const std::u16string& list);
bool IsTrustedDocument(HWND browser);

// The loaded top-level document of a browser, or null (one reference for the caller).
IDispatch* NewDocumentObject(HWND browser);

// An object handed to the page of `browser`: its id there (the object is kept
// with one reference until the browser goes).
unsigned PageObjectId(HWND browser, IDispatch* object);
void ForgetPageObjects(HWND browser);

// A page's call of `method` on a handed object, turned into GetIDsOfNames and
// Invoke with the arguments last first. Refused unless the browser's document
// and the calling frame are both of a trusted origin.
HRESULT DispatchPageCall(HWND browser, const std::u16string& frameUrl, unsigned object, const std::u16string& method,
                         const std::vector<zhost::PageValue>& args);

}  // namespace zplat

// Origins whose documents may receive the program's automation objects and
// call them: addresses or origins separated by ";".
inline void AfxSetTrustedScriptOrigins(LPCWSTR list) { zplat::SetTrustedScriptOrigins(list != nullptr ? list : u""); }

// A method of an automation object that pages may call: its name, dispatch id
// and argument types as VTS_ codes, first to last. A table ends with a null name.
struct AFX_SCRIPT_METHOD {
  LPCWSTR lpszName;
  DISPID dispid;
  const char* lpszParams;
};

// Pages handed `pObject` learn these methods, to refuse wrong calls before
// they travel; methods with an argument type no page value becomes are left
// out. An object without a table reaches pages with no methods.
void AfxRegisterScriptMethods(IDispatch* pObject, const AFX_SCRIPT_METHOD* pMethods);
void AfxRevokeScriptMethods(IDispatch* pObject);
