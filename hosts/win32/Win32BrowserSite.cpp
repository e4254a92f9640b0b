/*
 * Hosts the WebBrowser control inside the view's window and turns its events into calls on the web
 * view. The control finds each container interface through QueryInterface, asks for its window and
 * layout, and later fires its events into Invoke, which unpacks the arguments. Page objects come
 * in by another way, PageCall, and end at the same view. Both paths test m_view first, so after
 * Detach the site can live on for whoever still counts it without touching the view. Most other
 * methods give fixed answers that leave the control its own behaviour.
 */
#include "Win32BrowserSite.h"

#include "host/WideText.h"

#include <exdispid.h>

#include "Win32WebView.h"

namespace zhost {

namespace {

// The text of an event argument: a string, or a reference to a variant holding one.
std::u16string TextOf(const VARIANT& v) {
  // One level of reference is followed, as events pass strings either way. Any other type gives an
  // empty text, as does a null BSTR, which COM treats as an empty string. The length comes from
  // the BSTR itself, so a NUL inside the text does not cut it short.
  const VARIANT* p = v.vt == (VT_BYREF | VT_VARIANT) ? v.pvarVal : &v;
  if (p == nullptr || p->vt != VT_BSTR || p->bstrVal == nullptr) return u"";
  return FromWide(p->bstrVal, SysStringLen(p->bstrVal));
}

// The pointer is borrowed from the event's argument and not counted: whoever wants it after the
// event has to take a reference of its own.
IDispatch* DispatchOf(const VARIANT& v) { return v.vt == VT_DISPATCH ? v.pdispVal : nullptr; }

}  // namespace

// The view is held as a plain pointer, so it has to call Detach before it goes. The creator owns
// the first reference, since m_refs starts at 1.
Win32BrowserSite::Win32BrowserSite(Win32WebView* view, HWND window) : m_view(view), m_window(window) {}

// Covers a site whose owner did not detach it; a second Detach finds both members empty and does
// nothing.
Win32BrowserSite::~Win32BrowserSite() { Detach(); }

// The control holds its site while the site holds the control, a cycle that keeps both alive until
// Detach breaks it.
void Win32BrowserSite::Attach(IUnknown* control) { m_control = ComRef<IUnknown>::Share(control); }

// The view is cleared first: letting go of the control can call back into this site, which must by
// then find neither view nor control.
void Win32BrowserSite::Detach() {
  m_view = nullptr;
  ComRef<IUnknown> control = std::move(m_control);  // released after the site no longer holds it
}

HRESULT Win32BrowserSite::PageCall(IServiceProvider* caller, unsigned object, const std::u16string& method,
                                   const std::vector<PageValue>& args) {
  // A page that outlived its tab calls nobody.
  if (m_view == nullptr) return E_ACCESSDENIED;
  // The view's result goes back unchanged through the page object to the script engine.
  return m_view->OnPageCall(caller, object, method, args);
}

// ---- IUnknown ----

HRESULT Win32BrowserSite::QueryInterface(REFIID riid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  // Each interface needs its own cast, since each base has its own vtable pointer within the
  // object. IUnknown has to give the same pointer on every query, because COM compares objects by
  // it; here that is the IOleClientSite base. IOleWindow is inherited twice, through the in-place
  // site and the frame, and the former is chosen. The event interface has no vtable of its own: it
  // is IDispatch under another id.
  if (riid == __uuidof(IUnknown) || riid == __uuidof(IOleClientSite)) *ppv = static_cast<IOleClientSite*>(this);
  else if (riid == __uuidof(IOleWindow) || riid == __uuidof(IOleInPlaceSite)) *ppv = static_cast<IOleInPlaceSite*>(this);
  else if (riid == __uuidof(IOleInPlaceUIWindow) || riid == __uuidof(IOleInPlaceFrame)) *ppv = static_cast<IOleInPlaceFrame*>(this);
  else if (riid == __uuidof(IDocHostUIHandler)) *ppv = static_cast<IDocHostUIHandler*>(this);
  else if (riid == __uuidof(IDispatch) || riid == __uuidof(DWebBrowserEvents2)) *ppv = static_cast<IDispatch*>(this);
  else *ppv = nullptr;
  if (*ppv == nullptr) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

// A plain count, not an interlocked one: references are to be taken and dropped on one thread.
ULONG Win32BrowserSite::AddRef() { return ++m_refs; }

ULONG Win32BrowserSite::Release() {
  // The count is copied first, because m_refs is gone once the object is deleted.
  ULONG n = --m_refs;
  if (n == 0) delete this;
  return n;
}

// ---- IOleClientSite ----

HRESULT Win32BrowserSite::SaveObject() { return E_NOTIMPL; }

// Out pointers are nulled even where the call fails, here and in the methods below, so that a
// caller who ignores the result finds no stray pointer.
HRESULT Win32BrowserSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker != nullptr) *moniker = nullptr;
  return E_NOTIMPL;
}

HRESULT Win32BrowserSite::GetContainer(IOleContainer** container) {
  if (container != nullptr) *container = nullptr;
  return E_NOINTERFACE;
}

HRESULT Win32BrowserSite::ShowObject() { return S_OK; }
HRESULT Win32BrowserSite::OnShowWindow(BOOL) { return S_OK; }
HRESULT Win32BrowserSite::RequestNewObjectLayout() { return E_NOTIMPL; }

// ---- IOleWindow ----

HRESULT Win32BrowserSite::GetWindow(HWND* window) {
  if (window == nullptr) return E_POINTER;
  *window = m_window;
  return m_window != nullptr ? S_OK : E_FAIL;
}

HRESULT Win32BrowserSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

// ---- IOleInPlaceSite ----

HRESULT Win32BrowserSite::CanInPlaceActivate() { return m_view != nullptr ? S_OK : S_FALSE; }
HRESULT Win32BrowserSite::OnInPlaceActivate() { return S_OK; }
HRESULT Win32BrowserSite::OnUIActivate() { return S_OK; }

HRESULT Win32BrowserSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT position,
                                           LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
  // Every pointer is checked before anything is written or counted, so a refused call leaves no
  // reference behind.
  if (frame == nullptr || doc == nullptr || position == nullptr || clip == nullptr || info == nullptr)
    return E_POINTER;
  *frame = static_cast<IOleInPlaceFrame*>(this);
  // The frame is handed out as a counted reference, which the control releases.
  AddRef();
  *doc = nullptr;  // the frame is the only UI window
  // Position and clip are both the whole client area, in the coordinates of the window GetWindow
  // names: a client area of 800 by 600 gives (0, 0, 800, 600) twice.
  GetClientRect(m_window, position);
  *clip = *position;
  info->cb = sizeof(OLEINPLACEFRAMEINFO);
  info->fMDIApp = FALSE;
  // The frame window is the top-level one above the view's child window, unlike the answer of
  // GetWindow.
  info->hwndFrame = GetAncestor(m_window, GA_ROOT);
  info->haccel = nullptr;
  info->cAccelEntries = 0;
  return S_OK;
}

HRESULT Win32BrowserSite::Scroll(SIZE) { return E_NOTIMPL; }
HRESULT Win32BrowserSite::OnUIDeactivate(BOOL) { return S_OK; }
HRESULT Win32BrowserSite::OnInPlaceDeactivate() { return S_OK; }
HRESULT Win32BrowserSite::DiscardUndoState() { return E_NOTIMPL; }
HRESULT Win32BrowserSite::DeactivateAndUndo() { return E_NOTIMPL; }

HRESULT Win32BrowserSite::OnPosRectChange(LPCRECT) {
  // The control fills the view's window, which the layer places.
  return S_OK;
}

// ---- IOleInPlaceUIWindow, IOleInPlaceFrame ----

HRESULT Win32BrowserSite::GetBorder(LPRECT) { return INPLACE_E_NOTOOLSPACE; }
HRESULT Win32BrowserSite::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }
HRESULT Win32BrowserSite::SetBorderSpace(LPCBORDERWIDTHS) { return OLE_E_INVALIDRECT; }
HRESULT Win32BrowserSite::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) { return S_OK; }
HRESULT Win32BrowserSite::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return E_NOTIMPL; }
HRESULT Win32BrowserSite::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
HRESULT Win32BrowserSite::RemoveMenus(HMENU) { return E_NOTIMPL; }
HRESULT Win32BrowserSite::SetStatusText(LPCOLESTR) { return S_OK; }
HRESULT Win32BrowserSite::EnableModeless(BOOL) { return S_OK; }
// S_FALSE says the frame did not use the key, so that its handling goes on.
HRESULT Win32BrowserSite::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }

// ---- IDocHostUIHandler ----

HRESULT Win32BrowserSite::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) {
  return S_FALSE;  // the control's own menu
}

HRESULT Win32BrowserSite::GetHostInfo(DOCHOSTUIINFO* info) {
  if (info == nullptr) return E_POINTER;
  info->cbSize = sizeof(DOCHOSTUIINFO);
  // Flat, themed, and scaled for the monitor's DPI as the program's manifest declares.
  info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_NO3DOUTERBORDER | DOCHOSTUIFLAG_THEME |
                  DOCHOSTUIFLAG_DPI_AWARE;
  info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
  info->pchHostCss = nullptr;
  info->pchHostNS = nullptr;
  return S_OK;
}

HRESULT Win32BrowserSite::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                 IOleInPlaceUIWindow*) {
  // S_FALSE says the host showed no menus or toolbars of its own, which leaves that to the
  // control.
  return S_FALSE;
}

HRESULT Win32BrowserSite::HideUI() { return S_OK; }
HRESULT Win32BrowserSite::UpdateUI() { return S_OK; }
HRESULT Win32BrowserSite::OnDocWindowActivate(BOOL) { return S_OK; }
HRESULT Win32BrowserSite::OnFrameWindowActivate(BOOL) { return S_OK; }
HRESULT Win32BrowserSite::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return S_OK; }

HRESULT Win32BrowserSite::TranslateAccelerator(LPMSG, const GUID*, DWORD) {
  return S_FALSE;  // the control's own accelerators
}

HRESULT Win32BrowserSite::GetOptionKeyPath(LPOLESTR* key, DWORD) {
  // The engine's defaults: nothing under the program's own registry key.
  if (key != nullptr) *key = nullptr;
  return S_FALSE;
}

HRESULT Win32BrowserSite::GetDropTarget(IDropTarget*, IDropTarget** target) {
  if (target != nullptr) *target = nullptr;
  return E_NOTIMPL;
}

HRESULT Win32BrowserSite::GetExternal(IDispatch** external) {
  // Pages reach the program only through the objects handed to them.
  if (external != nullptr) *external = nullptr;
  return S_FALSE;
}

HRESULT Win32BrowserSite::TranslateUrl(DWORD, LPWSTR, LPWSTR* out) {
  if (out != nullptr) *out = nullptr;
  // S_FALSE says the URL was not changed, and the control loads it as it stands.
  return S_FALSE;
}

HRESULT Win32BrowserSite::FilterDataObject(IDataObject*, IDataObject** out) {
  if (out != nullptr) *out = nullptr;
  // S_FALSE keeps the control's own data object for the clipboard and for drags.
  return S_FALSE;
}

// ---- IDispatch: DWebBrowserEvents2 ----

HRESULT Win32BrowserSite::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT Win32BrowserSite::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

// Events arrive by their fixed ids, so no name has to resolve.
HRESULT Win32BrowserSite::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }

HRESULT Win32BrowserSite::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                 UINT*) {
  // Ambient properties (property gets) keep the control's defaults.
  if ((flags & DISPATCH_METHOD) == 0 || params == nullptr || m_view == nullptr) return DISP_E_MEMBERNOTFOUND;
  // No event handled here returns a value; the result is only made a valid empty variant.
  if (result != nullptr) VariantInit(result);
  // The layer may close the tab during the event: the control and this site
  // stay until the event returns.
  ComRef<IUnknown> control = m_control;
  ComRef<Win32BrowserSite> self = ComRef<Win32BrowserSite>::Share(this);
  // Arguments arrive last first.
  const VARIANT* a = params->rgvarg;
  // The count is checked per event before indexing. With the 7 arguments of BeforeNavigate2 the
  // first, pDisp, is a[6], the URL a[5] and Cancel a[0]. An event with another count is dropped,
  // yet still answered with S_OK.
  UINT n = params->cArgs;
  switch (id) {
    case DISPID_BEFORENAVIGATE2:  // (pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel)
      if (n == 7) m_view->OnBeforeNavigate2(DispatchOf(a[6]), TextOf(a[5]));
      break;
    case DISPID_NAVIGATEERROR:  // (pDisp, URL, Frame, StatusCode, Cancel): the control's own error page
      if (n == 5) m_view->OnNavigateError(DispatchOf(a[4]), TextOf(a[3]));
      break;
    case DISPID_DOCUMENTCOMPLETE:  // (pDisp, URL)
      if (n == 2) m_view->OnDocumentComplete(DispatchOf(a[1]), TextOf(a[0]));
      break;
    default: break;  // new windows and downloads: the control's own behaviour
  }
  return S_OK;
}

}  // namespace zhost
