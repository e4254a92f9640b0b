// The automation subset: interfaces, strings, variants and argument lists.
#pragma once

#include "Shell.h"
#include "WinDef.h"

using IID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using BSTR = WCHAR*;
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using VARIANT_BOOL = short;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
// Failure codes have the top bit set and are negative as signed numbers: 0x80004005 fails, while
// S_FALSE (1) still counts as success.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

constexpr WORD DISPATCH_METHOD = 0x1, DISPATCH_PROPERTYGET = 0x2, DISPATCH_PROPERTYPUT = 0x4;
constexpr DISPID DISPID_DOCUMENTCOMPLETE = 259;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400, LOCALE_SYSTEM_DEFAULT = 0x0800;

// VT_BYREF is a flag added to one of the other values: a reference to a variant is VT_VARIANT |
// VT_BYREF, or 0x400C.
enum VARENUM : VARTYPE {
  VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_R8 = 5, VT_BSTR = 8, VT_DISPATCH = 9, VT_ERROR = 10,
  VT_BOOL = 11, VT_VARIANT = 12, VT_UNKNOWN = 13, VT_BYREF = 0x4000
};

// Parameter codes of InvokeHelper, event sinks and script methods: strings of
// VT codes, by-reference ones marked 0x40.
#define VTS_I4 "\x03"
#define VTS_R8 "\x05"
// Adjacent literals join, so VTS_I4 VTS_BSTR is the two-byte string 03 08. The closing zero ends
// the list, which is why no code can be 0.
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_BOOL "\x0B"
// This is 0x40 for by-reference plus 0x0C for VT_VARIANT.
#define VTS_PVARIANT "\x4C"

// The variant type of one such code.
constexpr VARTYPE AfxVarTypeOfVts(char code) {
  // Worked through, 0x4C has the 0x40 bit, so the result is 0x4000 | 0x0C = 0x400C; 0x08 has not
  // and stays VT_BSTR.
  auto c = static_cast<unsigned char>(code);
  return (c & 0x40) != 0 ? static_cast<VARTYPE>(VT_BYREF | (c & 0x3F)) : c;
}

extern const IID IID_NULL;
extern const IID IID_IUnknown;
extern const IID IID_IDispatch;
extern const IID IID_IDispatchEx;
extern const IID IID_IHTMLDocument2;
extern const CLSID CLSID_WebBrowser;

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  // Protected, so nobody can delete an object through an interface pointer; its life ends through
  // Release.
  ~IUnknown() = default;
};

struct IDispatch;
// The type in vt tells which union member is valid; set both together. There is no destructor and
// a copy duplicates only the pointer, so exactly one copy may be passed to VariantClear.
struct VARIANT {
  VARTYPE vt;
  WORD wReserved1, wReserved2, wReserved3;
  union {
    LONG lVal;
    short iVal;
    double dblVal;
    // Automation's true is -1, not 1, so test for nonzero.
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    VARIANT* pvarVal;
    BSTR* pbstrVal;
    HRESULT scode;
  };
};
using VARIANTARG = VARIANT;

struct DISPPARAMS {
  // Arguments stand in reverse: of two, the first is rgvarg[1] and the last rgvarg[0].
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

// By COM convention the called object fills in the strings and the caller frees them.
struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  void* pfnDeferredFillIn;
  HRESULT scode;
};

struct ITypeInfo;

struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
  virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) = 0;
  virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                         VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;

 protected:
  ~IDispatch() = default;
};

// The loaded document of a browser; the script object is its window.
struct IHTMLDocument2 : IDispatch {
  // By COM convention the caller receives a reference of its own and has to release it.
  virtual HRESULT get_Script(IDispatch** p) = 0;

 protected:
  ~IHTMLDocument2() = default;
};

// Gives null for a null input or when memory runs out; otherwise the caller owns the string and
// frees it with SysFreeString.
BSTR SysAllocString(const OLECHAR* psz);
void SysFreeString(BSTR bstr);
UINT SysStringLen(BSTR bstr);
void VariantInit(VARIANTARG* pvarg);
HRESULT VariantClear(VARIANTARG* pvarg);
