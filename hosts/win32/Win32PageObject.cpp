/*
 * Presents a table of the program's methods to page script as an object it can call. The script
 * engine resolves a name to an id, which is the method's place in the table plus one, and then
 * invokes that id. InvokeEx checks the arguments against the kinds the method declares, converts
 * them and passes them to the site, which reaches the view or refuses once the tab is gone.
 * ToVariant goes the other way, turning the program's values into script values, nested objects
 * included.
 */
#include "Win32PageObject.h"

#include "host/WideText.h"

#include "Win32BrowserSite.h"

namespace zhost {

namespace {

// Whether a script value is of a kind the layer asked for. Calls carry
// primitives only: no value passes for an object.
bool Accepts(PageValue::Kind kind, const VARIANT& v, PageValue* out) {
  // The kind is written before the check, so `out` means something only when the answer is true.
  // Nothing is coerced: the string "5" is refused where a number is asked for.
  out->kind = kind;
  switch (kind) {
    case PageValue::Kind::Undefined: return v.vt == VT_EMPTY;
    case PageValue::Kind::Null: return v.vt == VT_NULL;
    case PageValue::Kind::Boolean:
      // Compared with VARIANT_FALSE, as VARIANT_TRUE is -1, not 1.
      out->boolean = v.boolVal != VARIANT_FALSE;
      return v.vt == VT_BOOL;
    case PageValue::Kind::Number:
      // Script engines pass whole numbers as 32-bit integers, others as doubles.
      if (v.vt == VT_I4) out->number = v.lVal;
      else if (v.vt == VT_R8) out->number = v.dblVal;
      else return false;
      return true;
    case PageValue::Kind::String:
      if (v.vt != VT_BSTR) return false;
      // A null BSTR is an empty string: the text stays as it was, empty in the fresh value ArgsOf
      // passes.
      if (v.bstrVal != nullptr)
        out->text = FromWide(v.bstrVal, SysStringLen(v.bstrVal));
      return true;
    case PageValue::Kind::Object: return false;
  }
  return false;
}

}  // namespace

// The counted site lets a script keep this object after its tab has closed; its calls then end in
// the site's E_ACCESSDENIED.
Win32PageObject::Win32PageObject(Win32BrowserSite* site, unsigned object, PageMethods methods)
    : m_site(ComRef<Win32BrowserSite>::Share(site)), m_object(object), m_methods(std::move(methods)) {}

Win32PageObject::~Win32PageObject() = default;

void Win32PageObject::ToVariant(const PageValue& value, Win32BrowserSite* site, VARIANT* out) {
  // Whatever `out` held is overwritten, not freed, so it must not own anything. Undefined needs no
  // more than this, since an initialised variant is VT_EMPTY. The caller later clears the variant,
  // which frees the string or releases the object put there.
  VariantInit(out);
  switch (value.kind) {
    case PageValue::Kind::Undefined: break;
    case PageValue::Kind::Null: out->vt = VT_NULL; break;
    case PageValue::Kind::Boolean:
      out->vt = VT_BOOL;
      out->boolVal = value.boolean ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case PageValue::Kind::Number:
      out->vt = VT_R8;
      out->dblVal = value.number;
      break;
    case PageValue::Kind::String:
      out->vt = VT_BSTR;
      out->bstrVal = SysAllocStringLen(Wide(value.text), static_cast<UINT>(value.text.size()));
      break;
    case PageValue::Kind::Object:
      out->vt = VT_DISPATCH;
      out->pdispVal = new Win32PageObject(site, value.object, value.methods);  // the variant's count
      break;
  }
}

bool Win32PageObject::ArgsOf(const DISPPARAMS* params, const PageMethod& method, std::vector<PageValue>* args) {
  UINT named = params != nullptr ? params->cNamedArgs : 0;
  UINT count = params != nullptr ? params->cArgs : 0;
  // The first test keeps the unsigned subtraction from wrapping. Missing params count as no
  // arguments, which suits a method that takes none; the loop then does not run, and the null
  // pointer is not read.
  if (named > count || count - named != method.args.size()) return false;
  args->clear();
  // Named arguments come first; the positional ones follow, last first.
  for (size_t i = 0; i < method.args.size(); ++i) {
    // For a call f(a, b) with one named argument, such as the `this` some engines add, count is 3
    // and the array holds [this, b, a]: i = 0 reads index 2, i = 1 reads index 1, and index 0 is
    // left alone.
    const VARIANT* v = &params->rgvarg[count - 1 - i];
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal != nullptr) v = v->pvarVal;
    if (!Accepts(method.args[i], *v, &args->emplace_back())) return false;
  }
  return true;
}

const PageMethod* Win32PageObject::MethodOf(DISPID id) const {
  // Ids run from 1 to the size of the table. Zero, which is DISPID_VALUE, and the negative
  // reserved ids are turned away before the cast to an unsigned type.
  if (m_methods == nullptr || id < 1 || static_cast<size_t>(id) > m_methods->size()) return nullptr;
  return &(*m_methods)[static_cast<size_t>(id) - 1];
}

DISPID Win32PageObject::IdOf(const wchar_t* name) const {
  // The id is the index plus one, so the first method gets 1. Of two methods with the same name
  // the earlier one is found.
  if (name == nullptr || m_methods == nullptr) return DISPID_UNKNOWN;
  std::u16string wanted = FromWide(name);
  // Exact names only, as scripts write them.
  for (size_t i = 0; i < m_methods->size(); ++i)
    if ((*m_methods)[i].name == wanted) return static_cast<DISPID>(i) + 1;
  return DISPID_UNKNOWN;
}

HRESULT Win32PageObject::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  // IDispatchEx derives from IDispatch and that from IUnknown, so one pointer serves all three.
  if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == __uuidof(IDispatchEx)) {
    *ppv = static_cast<IDispatchEx*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG Win32PageObject::AddRef() { return ++m_refs; }

ULONG Win32PageObject::Release() {
  ULONG n = --m_refs;
  if (n == 0) delete this;
  return n;
}

HRESULT Win32PageObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT Win32PageObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT Win32PageObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  // A method has no named parameters: only its own name resolves.
  HRESULT hr = S_OK;
  // Every id is filled in even when the call fails: a method name followed by one parameter name
  // gives its id, then DISPID_UNKNOWN, and the result is DISP_E_UNKNOWNNAME.
  for (UINT i = 0; i < count; ++i) {
    ids[i] = i == 0 ? IdOf(names[0]) : DISPID_UNKNOWN;
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT Win32PageObject::Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO* error, UINT*) {
  // Without the caller's service provider nobody can tell which frame calls:
  // InvokeEx refuses such a call.
  return InvokeEx(id, lcid, flags, params, result, error, nullptr);
}

// The flags are ignored: a request to ignore case still matches exactly, and a request to create
// the member adds nothing.
HRESULT Win32PageObject::GetDispID(BSTR name, DWORD, DISPID* id) {
  if (id == nullptr) return E_POINTER;
  *id = IdOf(name);
  return *id != DISPID_UNKNOWN ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT Win32PageObject::InvokeEx(DISPID id, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                  IServiceProvider* caller) {
  // Emptied before any check and not written afterwards, so a call gives the script undefined.
  if (result != nullptr) VariantInit(result);
  const PageMethod* method = MethodOf(id);
  // Only the method bit is tested, so a call that also carries the property-get bit passes, while
  // a plain read of the member is refused.
  if (method == nullptr || (flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
  std::vector<PageValue> args;
  UINT given = params != nullptr ? params->cArgs - params->cNamedArgs : 0;
  // ArgsOf tells only that the arguments do not fit; the count is compared again to name the
  // reason. One argument for a method of two gives DISP_E_BADPARAMCOUNT, two with one of the wrong
  // kind DISP_E_TYPEMISMATCH.
  if (!ArgsOf(params, *method, &args)) return given != method->args.size() ? DISP_E_BADPARAMCOUNT : DISP_E_TYPEMISMATCH;
  // The site stays while the layer runs the call, which may close the tab.
  ComRef<Win32BrowserSite> site = m_site;
  return site->PageCall(caller, m_object, method->name, args);
}

// S_FALSE says that the member cannot be deleted: the table is fixed for scripts.
HRESULT Win32PageObject::DeleteMemberByName(BSTR, DWORD) { return S_FALSE; }

HRESULT Win32PageObject::DeleteMemberByDispID(DISPID) { return S_FALSE; }

HRESULT Win32PageObject::GetMemberProperties(DISPID id, DWORD fetch, DWORD* properties) {
  if (properties == nullptr) return E_POINTER;
  if (MethodOf(id) == nullptr) return DISP_E_UNKNOWNNAME;
  *properties = (fdexPropCannotGet | fdexPropCannotPut | fdexPropCannotPutRef | fdexPropNoSideEffects |
                 fdexPropCanCall | fdexPropCannotConstruct | fdexPropCannotSourceEvents) &
                fetch;
  return S_OK;
}

// The caller owns the string and frees it.
HRESULT Win32PageObject::GetMemberName(DISPID id, BSTR* name) {
  if (name == nullptr) return E_POINTER;
  const PageMethod* method = MethodOf(id);
  *name = method != nullptr ? SysAllocStringLen(Wide(method->name), static_cast<UINT>(method->name.size()))
                            : nullptr;
  return method != nullptr ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT Win32PageObject::GetNextDispID(DWORD, DISPID id, DISPID* next) {
  // DISPID_STARTENUM is -1, and adding one would give 0, which is no method and would end the
  // enumeration at once. With three methods the ids go 1, 2, 3, and asking after 3 gives
  // DISPID_UNKNOWN with S_FALSE.
  if (next == nullptr) return E_POINTER;
  // Methods in the table's order, from DISPID_STARTENUM.
  DISPID candidate = id == DISPID_STARTENUM ? 1 : id + 1;
  *next = MethodOf(candidate) != nullptr ? candidate : DISPID_UNKNOWN;
  return *next != DISPID_UNKNOWN ? S_OK : S_FALSE;
}

HRESULT Win32PageObject::GetNameSpaceParent(IUnknown** parent) {
  if (parent == nullptr) return E_POINTER;
  *parent = nullptr;
  return E_NOTIMPL;
}

}  // namespace zhost
