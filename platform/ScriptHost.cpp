/*
 * Carries calls both ways between the program's automation objects and the pages of a browser. The
 * program gets a document object, from it a script object, and calls page functions by name
 * through GetIDsOfNames and then Invoke. Objects passed along get a number per browser, which
 * pages use to call back through DispatchPageCall. Both directions check the document's origin
 * against one list, and arguments are reversed because automation stores them last first.
 * References to handed objects last until ForgetPageObjects.
 */
#include "ScriptHost.h"

#include <algorithm>
#include <map>

#include "private/WindowSystem.h"

namespace zplat {

namespace {

WindowSystem& Ws() { return WindowSystem::Get(); }

std::vector<std::u16string>& TrustedOrigins() {
  static std::vector<std::u16string> origins;
  return origins;
}

// The objects handed to each browser's pages, one reference held for each. An object's id is its
// position plus 1, so entries must not be removed singly or reordered.
std::map<HWND, std::vector<IDispatch*>>& PageObjects() {
  static std::map<HWND, std::vector<IDispatch*>> objects;
  return objects;
}

std::u16string DocumentUrlOf(HWND browser) {
  zhost::WebView* view = Ws().WebViewOf(browser);
  // A browser without a web view has an empty address.
  return view != nullptr ? view->DocumentUrl() : u"";
}

// The keys are plain pointers without a reference. A table must be revoked before its object dies,
// or a later object at the same address would be given its methods.
std::map<IDispatch*, zhost::PageMethods>& ScriptMethods() {
  static std::map<IDispatch*, zhost::PageMethods> methods;
  return methods;
}

// The kind of page value that DispatchPageCall turns into a variant of type
// `code` (a VTS_ code), if any.
bool PageKindOf(char code, zhost::PageValue::Kind* kind) {
  // Page numbers arrive as VT_R8 only, so a parameter declared with an integer type counts as not
  // convertible.
  switch (AfxVarTypeOfVts(code)) {
    case VT_BOOL: *kind = zhost::PageValue::Kind::Boolean; return true;
    case VT_R8: *kind = zhost::PageValue::Kind::Number; return true;
    case VT_BSTR: *kind = zhost::PageValue::Kind::String; return true;
    default: return false;
  }
}

bool IsTrustedUrl(const std::u16string& url) {
  std::u16string origin = Ws().Host().OriginOf(url);
  const auto& trusted = TrustedOrigins();
  // An address without an origin is refused before the list is searched.
  return !origin.empty() && std::find(trusted.begin(), trusted.end(), origin) != trusted.end();
}

// The page's global functions, looked up by name on the host's web view.
class ScriptObject : public IDispatch {
 public:
  explicit ScriptObject(HWND browser) : m_browser(browser) {}
  virtual ~ScriptObject() = default;

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *ppv = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    // The count is copied first, because the member is gone after the delete.
    ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
  }
  HRESULT GetTypeInfoCount(UINT* pctinfo) override {
    if (pctinfo != nullptr) *pctinfo = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

  HRESULT GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override {
    if (cNames != 1 || rgszNames == nullptr || rgszNames[0] == nullptr || rgDispId == nullptr)
      return DISP_E_UNKNOWNNAME;
    std::u16string name = rgszNames[0];
    zhost::WebView* view = Ws().WebViewOf(m_browser);
    // The page is asked on each lookup, even for a name that already has an id, since the document
    // may have changed.
    if (view == nullptr || !view->ScriptLookup(name)) return DISP_E_UNKNOWNNAME;
    auto it = std::find(m_names.begin(), m_names.end(), name);
    if (it == m_names.end()) it = m_names.insert(m_names.end(), name);
    // Ids count from 1 in order of first lookup and belong to this script object: the first name
    // found gets 1, a second one 2, and asking for the first again gives 1.
    rgDispId[0] = static_cast<DISPID>(it - m_names.begin()) + 1;
    return S_OK;
  }

  HRESULT Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams, VARIANT*, EXCEPINFO*,
                 UINT*) override {
    // Only ids that GetIDsOfNames gave out on this same object are accepted; 0 and negative ones
    // fail here.
    if (dispIdMember < 1 || static_cast<size_t>(dispIdMember) > m_names.size()) return DISP_E_MEMBERNOTFOUND;
    if ((wFlags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
    if (Ws().WebViewOf(m_browser) == nullptr) return E_FAIL;
    // Objects go only to documents of trusted origins.
    if (!IsTrustedDocument(m_browser)) return E_ACCESSDENIED;
    std::vector<zhost::PageValue> args;
    UINT count = pDispParams != nullptr ? pDispParams->cArgs : 0;
    for (UINT i = count; i-- > 0;) {  // last first: the page's first argument is the last one here
      const VARIANT& v = pDispParams->rgvarg[i];
      zhost::PageValue value;
      switch (v.vt) {
        case VT_EMPTY: break;
        case VT_NULL: value.kind = zhost::PageValue::Kind::Null; break;
        case VT_BOOL: value.kind = zhost::PageValue::Kind::Boolean; value.boolean = v.boolVal != 0; break;
        case VT_I4: value.kind = zhost::PageValue::Kind::Number; value.number = v.lVal; break;
        case VT_R8: value.kind = zhost::PageValue::Kind::Number; value.number = v.dblVal; break;
        case VT_BSTR:
          value.kind = zhost::PageValue::Kind::String;
          value.text = v.bstrVal != nullptr ? v.bstrVal : u"";
          break;
        case VT_DISPATCH:
          if (v.pdispVal == nullptr) {
            value.kind = zhost::PageValue::Kind::Null;
          } else {
            value.kind = zhost::PageValue::Kind::Object;
            // Gives the object an id for this browser, or finds the one it has, and keeps a
            // reference on first use. The page sees the number, not the pointer.
            value.object = PageObjectId(m_browser, v.pdispVal);
            // Without a registered table the object still goes over, but with no methods listed.
            if (auto found = ScriptMethods().find(v.pdispVal); found != ScriptMethods().end())
              value.methods = found->second;
          }
          break;
        // One argument of another type gives up the whole call before the page function runs.
        default: return DISP_E_TYPEMISMATCH;
      }
      args.push_back(value);
    }
    // Handing objects over may have run the program's code: look the view up again.
    if (zhost::WebView* view = Ws().WebViewOf(m_browser))
      view->CallFunction(m_names[static_cast<size_t>(dispIdMember) - 1], args);
    return S_OK;
  }

 private:
  HWND m_browser;
  // Starts at 1 for the caller that receives the new object, so it is handed out without a further
  // AddRef.
  ULONG m_refs = 1;
  std::vector<std::u16string> m_names;  // dispatch id n is m_names[n - 1]
};

// The top-level document: its script object is all the program asks of it.
class DocumentObject : public IHTMLDocument2 {
 public:
  explicit DocumentObject(HWND browser) : m_browser(browser) {}
  virtual ~DocumentObject() = default;

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IHTMLDocument2) {
      *ppv = static_cast<IHTMLDocument2*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
  }
  HRESULT GetTypeInfoCount(UINT* pctinfo) override {
    if (pctinfo != nullptr) *pctinfo = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  // Makes a new script object on each call, with its own name list, so dispatch ids from one must
  // not be used on another. The caller owns the reference.
  HRESULT get_Script(IDispatch** p) override {
    if (p == nullptr) return E_POINTER;
    *p = Ws().Find(m_browser) != nullptr ? new ScriptObject(m_browser) : nullptr;
    return *p != nullptr ? S_OK : E_FAIL;
  }

 private:
  HWND m_browser;
  ULONG m_refs = 1;
};

}  // namespace

void SetTrustedScriptOrigins(const std::u16string& list) {
  auto& trusted = TrustedOrigins();
  trusted.clear();
  size_t start = 0;
  // The bound includes the end so that the last part is read too. For "a;b", of size 3, the parts
  // start at 0 and 2; then start becomes 4 and the loop ends. Parts without an origin are dropped.
  while (start <= list.size()) {
    size_t end = list.find(u';', start);
    if (end == std::u16string::npos) end = list.size();
    std::u16string origin = Ws().Host().OriginOf(list.substr(start, end - start));
    if (!origin.empty()) trusted.push_back(origin);
    start = end + 1;
  }
}

bool IsTrustedDocument(HWND browser) { return IsTrustedUrl(DocumentUrlOf(browser)); }

IDispatch* NewDocumentObject(HWND browser) {
  // An empty address means that no document is loaded or the view is gone.
  if (DocumentUrlOf(browser).empty()) return nullptr;
  return new DocumentObject(browser);
}

// Handing over the same object twice gives the same id and takes no second reference. The object
// must not be null.
unsigned PageObjectId(HWND browser, IDispatch* object) {
  auto& objects = PageObjects()[browser];
  auto it = std::find(objects.begin(), objects.end(), object);
  if (it != objects.end()) return static_cast<unsigned>(it - objects.begin()) + 1;
  object->AddRef();
  objects.push_back(object);
  return static_cast<unsigned>(objects.size());
}

void ForgetPageObjects(HWND browser) {
  auto it = PageObjects().find(browser);
  if (it == PageObjects().end()) return;
  // The list is taken out of the map before anything is released, because a Release may run
  // program code that comes back to this map.
  std::vector<IDispatch*> objects = std::move(it->second);
  PageObjects().erase(it);
  for (IDispatch* object : objects) object->Release();
}

HRESULT DispatchPageCall(HWND browser, const std::u16string& frameUrl, unsigned object, const std::u16string& method,
                         const std::vector<zhost::PageValue>& args) {
  // Both the tab's current document and the calling frame must be trusted.
  if (Ws().Find(browser) == nullptr || !IsTrustedDocument(browser) || !IsTrustedUrl(frameUrl)) return E_ACCESSDENIED;
  auto found = PageObjects().find(browser);
  // Ids start at 1, so 0 and numbers past the end of this browser's list are refused. An id means
  // nothing for another browser.
  if (found == PageObjects().end() || object == 0 || object > found->second.size()) return E_INVALIDARG;
  IDispatch* target = found->second[object - 1];
  target->AddRef();  // the call may close the tab and forget the object
  // A writable copy, since GetIDsOfNames takes names as non-const pointers.
  std::u16string name = method;
  LPOLESTR names[] = {name.data()};
  DISPID dispid = 0;
  HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid);
  if (SUCCEEDED(hr)) {
    std::vector<VARIANT> params(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
      // With three arguments, the page's first goes to params[2] and its last to params[0].
      VARIANT& v = params[args.size() - 1 - i];  // last first
      VariantInit(&v);
      const zhost::PageValue& a = args[i];
      switch (a.kind) {
        case zhost::PageValue::Kind::Undefined: break;
        case zhost::PageValue::Kind::Null: v.vt = VT_NULL; break;
        // Automation's true is -1, all bits set, not 1.
        case zhost::PageValue::Kind::Boolean: v.vt = VT_BOOL; v.boolVal = a.boolean ? -1 : 0; break;
        case zhost::PageValue::Kind::Number: v.vt = VT_R8; v.dblVal = a.number; break;
        case zhost::PageValue::Kind::String: v.vt = VT_BSTR; v.bstrVal = SysAllocString(a.text.c_str()); break;
        // Objects of the page are not passed on; the method receives a null dispatch pointer in
        // their place.
        case zhost::PageValue::Kind::Object: v.vt = VT_DISPATCH; v.pdispVal = nullptr; break;
      }
    }
    DISPPARAMS dp{params.empty() ? nullptr : params.data(), nullptr, static_cast<UINT>(params.size()), 0};
    hr = target->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr);
    // Frees the strings allocated above, so it must come after Invoke; a method that wants to keep
    // one has to copy it.
    for (VARIANT& v : params) VariantClear(&v);
  }
  target->Release();
  return hr;
}

}  // namespace zplat

// Turns a table that ends with a null name into the list sent along with the object. A null table
// gives an empty list, and registering again replaces the earlier one.
void AfxRegisterScriptMethods(IDispatch* pObject, const AFX_SCRIPT_METHOD* pMethods) {
  auto methods = std::make_shared<std::vector<zhost::PageMethod>>();
  for (const AFX_SCRIPT_METHOD* p = pMethods; p != nullptr && p->lpszName != nullptr; ++p) {
    zhost::PageMethod method{p->lpszName, {}};
    bool convertible = true;
    // Each code first adds a slot to the argument list, which PageKindOf then fills. The first
    // code it rejects stops the loop, and the whole method is dropped, half-filled list included.
    for (const char* code = p->lpszParams; convertible && code != nullptr && *code != 0; ++code)
      convertible = zplat::PageKindOf(*code, &method.args.emplace_back());
    if (convertible) methods->push_back(std::move(method));
  }
  zplat::ScriptMethods()[pObject] = std::move(methods);
}

void AfxRevokeScriptMethods(IDispatch* pObject) { zplat::ScriptMethods().erase(pObject); }
