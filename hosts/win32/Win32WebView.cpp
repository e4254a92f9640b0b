#include "Win32WebView.h"

#include "host/WideText.h"

#include <algorithm>

#include "Win32AudioSession.h"
#include "Win32BrowserSite.h"
#include "Win32Host.h"
#include "Win32PageObject.h"
#include "Win32Surface.h"

#include <mshtml.h>

namespace zhost {

namespace {

// The WebBrowser control. Interfaces are named by __uuidof alone: the
// layer defines the IID_ names of its own Win32 model, and they would clash
// with the system's libuuid in one program.
constexpr CLSID kWebBrowser = {0x8856f961, 0x340a, 0x11d0, {0xa9, 0x6b, 0x00, 0xc0, 0x4f, 0xd7, 0x05, 0xa2}};
constexpr const wchar_t* kWindowClass = L"ZimbrelWebView";
constexpr const wchar_t* kEmulationKey =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
// The engine's current document mode, whatever a page declares.
constexpr DWORD kEmulationMode = 11001;

// Posted to a view's window when the keyboard focus arrived in its page:
// the layer hears of it after the focus change, not inside it.
constexpr UINT kFocusedMessage = WM_APP + 0x57;

// The live views of the UI thread, and the hook that watches their focus
// while there are any.
std::vector<Win32WebView*>& Views() {
  static std::vector<Win32WebView*> views;
  return views;
}
HHOOK g_focusHook = nullptr;

BSTR NewBstr(const std::u16string& text) {
  return SysAllocStringLen(Wide(text), static_cast<UINT>(text.size()));
}

std::u16string TakeBstr(BSTR text) {
  std::u16string out = FromWide(text, SysStringLen(text));
  SysFreeString(text);
  return out;
}

// The error pages the control shows in place of a failed load live in its
// own resources.
bool IsErrorPage(const std::u16string& url) { return url.compare(0, 4, u"res:") == 0; }

bool Holds(HWND outer, HWND window) { return outer != nullptr && (window == outer || IsChild(outer, window)); }

// The keyboard focus leaves a window that goes away or is hidden, for its parent.
void DropFocus(HWND window) {
  if (Holds(window, GetFocus())) SetFocus(GetParent(window));
}

}  // namespace

std::unique_ptr<WebView> MakeWin32WebView(Win32Surface& surface, WebViewEvents& events, WindowId) {
  // Before the process's first control, which reads the setting once.
  static const bool emulation = (Win32WebView::SetBrowserEmulation(), true);
  (void)emulation;
  return std::make_unique<Win32WebView>(surface, events);
}

Win32WebView::Win32WebView(Win32Surface& surface, WebViewEvents& events) : m_surface(surface), m_events(events) {
  if (!MakeWindow()) return;
  m_site = ComRef<Win32BrowserSite>(new Win32BrowserSite(this, m_window));
  // Without the control the view stays empty: every call below does nothing.
  Embed();
  Advise(true);
}

Win32WebView::~Win32WebView() {
  SetMuted(false);  // its ask for silence goes with it
  Unregister();
  if (m_site) m_site->Detach();  // nothing more reaches the layer
  Advise(false);
  Unembed();
  m_site.Reset();
  if (m_window == nullptr) return;
  DropFocus(m_window);
  DestroyWindow(m_window);
}

bool Win32WebView::MakeWindow() {
  HINSTANCE instance = m_surface.Host().Instance();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (!GetClassInfoExW(instance, kWindowClass, &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);  // until the control paints
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);
  }
  m_window = CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                             m_surface.Window(), nullptr, instance, nullptr);
  if (m_window == nullptr) return false;
  SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  Views().push_back(this);
  if (g_focusHook == nullptr) g_focusHook = SetWindowsHookExW(WH_CALLWNDPROC, OnCallWndProc, nullptr, GetCurrentThreadId());
  m_surface.AddPage(m_window, m_events, this, this);
  return true;
}

void Win32WebView::Unregister() {
  if (m_window == nullptr) return;
  m_surface.RemovePage(m_window);
  SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
  std::erase(Views(), this);
  if (Views().empty() && g_focusHook != nullptr) {
    UnhookWindowsHookEx(g_focusHook);
    g_focusHook = nullptr;
  }
}

void Win32WebView::Embed() {
  if (!m_object.Took(CoCreateInstance(kWebBrowser, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IOleObject),
                                      m_object.OutVoid())))
    return;
  m_identity = m_object.As<IUnknown>();
  if (m_identity) m_site->Attach(m_identity.Get());
  m_object->SetClientSite(m_site.Get());
  OleSetContainedObject(m_object.Get(), TRUE);
  RECT rc{};
  GetClientRect(m_window, &rc);
  m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, m_site.Get(), 0, m_window, &rc);
  m_browser = m_object.As<IWebBrowser2>();
}

void Win32WebView::Unembed() {
  if (!m_object) return;
  if (m_browser) m_browser->Stop();
  m_browser.Reset();
  if (ComRef<IOleInPlaceObject> inPlace = m_object.As<IOleInPlaceObject>()) inPlace->InPlaceDeactivate();
  m_object->Close(OLECLOSE_NOSAVE);
  m_object->SetClientSite(nullptr);
  m_object.Reset();
  m_identity.Reset();
}

void Win32WebView::Advise(bool on) {
  if (!m_object || (!on && m_cookie == 0)) return;
  ComRef<IConnectionPointContainer> container = m_object.As<IConnectionPointContainer>();
  ComRef<IConnectionPoint> point;
  if (!container || !point.Took(container->FindConnectionPoint(__uuidof(DWebBrowserEvents2), point.Out()))) return;
  if (!on) point->Unadvise(std::exchange(m_cookie, 0));
  else if (FAILED(point->Advise(static_cast<IDispatch*>(m_site.Get()), &m_cookie))) m_cookie = 0;
}

void Win32WebView::SetMuted(bool muted) {
  if (muted == m_muted) return;
  m_muted = muted;
  Win32AudioSession::Silence(muted);
}

void Win32WebView::Place(const Rect& layer, bool visible) {
  if (m_window == nullptr) return;
  m_rect = layer;
  m_visible = visible;
  // The control's physical rectangle on the window's monitor.
  Rect rc = m_surface.Scale().ToDevice(layer);
  int width = std::max(0, rc.right - rc.left);
  int height = std::max(0, rc.bottom - rc.top);
  // A hidden page keeps no keyboard focus: keys go to what the layer draws.
  if (!visible) DropFocus(m_window);
  SetWindowPos(m_window, nullptr, rc.left, rc.top, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE | (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  if (ComRef<IOleInPlaceObject> inPlace = m_object.As<IOleInPlaceObject>()) {
    RECT area{0, 0, width, height};
    inPlace->SetObjectRects(&area, &area);
  }
}

void Win32WebView::Rescale() {
  Place(m_rect, m_visible);
  // Told the host is DPI-aware, the control zooms its pages for the
  // system's DPI; on a monitor of another DPI the rest is asked for.
  if (!m_browser) return;
  VARIANT zoom;
  VariantInit(&zoom);
  zoom.vt = VT_I4;
  zoom.lVal = static_cast<LONG>(100 * m_surface.Scale().Dpi() / static_cast<int>(GetDpiForSystem()));
  m_browser->ExecWB(OLECMDID_OPTICAL_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, &zoom, nullptr);
}

void Win32WebView::Navigate(const std::u16string& url) {
  if (!m_browser) return;
  m_failedUrl.clear();
  BSTR address = NewBstr(url);
  VARIANT none;
  VariantInit(&none);
  m_browser->Navigate(address, &none, &none, &none, &none);
  SysFreeString(address);
}

std::u16string Win32WebView::DocumentUrl() {
  if (!m_browser) return u"";
  BSTR url = nullptr;
  if (FAILED(m_browser->get_LocationURL(&url))) return u"";
  return TakeBstr(url);
}

ComRef<IDispatch> Win32WebView::Script() const {
  // The control's error page is no site's document.
  if (!m_browser || !m_failedUrl.empty()) return {};
  ComRef<IDispatch> document;
  if (!document.Took(m_browser->get_Document(document.Out()))) return {};
  ComRef<IHTMLDocument2> html = document.As<IHTMLDocument2>();
  ComRef<IDispatch> script;
  if (!html || !script.Took(html->get_Script(script.Out()))) return {};
  return script;
}

bool Win32WebView::ScriptLookup(const std::u16string& name) {
  ComRef<IDispatch> script = Script();
  if (!script) return false;
  std::u16string copy = name;
  LPOLESTR names[] = {reinterpret_cast<LPOLESTR>(copy.data())};
  DISPID id = DISPID_UNKNOWN;
  return SUCCEEDED(script->GetIDsOfNames(IID{}, names, 1, LOCALE_USER_DEFAULT, &id));
}

void Win32WebView::CallFunction(const std::u16string& name, const std::vector<PageValue>& args) {
  ComRef<IDispatch> script = Script();
  if (!script) return;
  std::u16string copy = name;
  LPOLESTR names[] = {reinterpret_cast<LPOLESTR>(copy.data())};
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(script->GetIDsOfNames(IID{}, names, 1, LOCALE_USER_DEFAULT, &id))) return;
  std::vector<VARIANT> params(args.size());
  for (size_t i = 0; i < args.size(); ++i)
    Win32PageObject::ToVariant(args[i], m_site.Get(), &params[args.size() - 1 - i]);  // last first
  DISPPARAMS dp{params.empty() ? nullptr : params.data(), nullptr, static_cast<UINT>(params.size()), 0};
  // The page may call back into the layer, which may close this view:
  // nothing of the view is touched after this.
  script->Invoke(id, IID{}, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr);
  for (VARIANT& v : params) VariantClear(&v);
}

Win32WebView* Win32WebView::Holding(HWND window) {
  for (Win32WebView* view : Views())
    if (Holds(view->m_window, window)) return view;
  return nullptr;
}

LRESULT CALLBACK Win32WebView::OnCallWndProc(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && call->message == WM_SETFOCUS) {
    if (Win32WebView* view = Holding(call->hwnd)) PostMessageW(view->m_window, kFocusedMessage, 0, 0);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK Win32WebView::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Win32WebView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == kFocusedMessage) {
    // Still in the page: the page took the keyboard focus (a click, or the control itself).
    if (self != nullptr && Holds(hwnd, GetFocus())) self->m_events.OnFocused();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool Win32WebView::TranslateAccelerator(MSG& msg) {
  ComRef<IOleInPlaceActiveObject> active = m_object.As<IOleInPlaceActiveObject>();
  return active && active->TranslateAccelerator(&msg) == S_OK;
}

bool Win32WebView::IsTopFrame(IUnknown* frame) const {
  if (frame == nullptr || !m_identity) return false;
  ComRef<IUnknown> identity = ComRef<IUnknown>::Share(frame).As<IUnknown>();
  return identity && identity.Get() == m_identity.Get();
}

void Win32WebView::OnBeforeNavigate2(IDispatch* frame, const std::u16string& url) {
  // A new top-level load, unless it is the control bringing up its error page.
  if (IsTopFrame(frame) && !IsErrorPage(url)) m_failedUrl.clear();
}

void Win32WebView::OnNavigateError(IDispatch* frame, const std::u16string& url) {
  // The control shows its own error page; sub-frames fail on their own.
  if (IsTopFrame(frame)) m_failedUrl = url.empty() ? u"about:blank" : url;
}

void Win32WebView::OnDocumentComplete(IDispatch* frame, const std::u16string& url) {
  if (!m_failedUrl.empty()) return;  // the error page and its frames
  m_events.OnDocumentComplete(IsTopFrame(frame), url);
}

HRESULT Win32WebView::OnPageCall(IServiceProvider* caller, unsigned object, const std::u16string& method,
                                 const std::vector<PageValue>& args) {
  // Only a caller the script engine names: its window, and that window's document.
  if (caller == nullptr || !m_failedUrl.empty()) return E_ACCESSDENIED;
  ComRef<IHTMLWindow2> window;
  if (!window.Took(caller->QueryService(__uuidof(IHTMLWindow2), __uuidof(IHTMLWindow2), window.OutVoid())))
    return E_ACCESSDENIED;
  std::u16string url;
  ComRef<IHTMLDocument2> document;
  BSTR address = nullptr;
  if (document.Took(window->get_document(document.Out())) && SUCCEEDED(document->get_URL(&address)))
    url = TakeBstr(address);
  // The frame's own browser object is the control itself only in the top frame.
  ComRef<IServiceProvider> services = window.As<IServiceProvider>();
  ComRef<IWebBrowser2> browser;
  bool top = services &&
             browser.Took(services->QueryService(__uuidof(IWebBrowserApp), __uuidof(IWebBrowser2), browser.OutVoid())) &&
             IsTopFrame(browser.Get());
  if (url.empty()) return E_ACCESSDENIED;
  m_events.OnPageCall(url, top, object, method, args);  // may close this view
  return S_OK;
}

void Win32WebView::SetBrowserEmulation() {
  std::vector<wchar_t> path(MAX_PATH);
  DWORD length = 0;
  for (;;) {
    length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return;
    if (length < path.size()) break;
    path.resize(path.size() * 2);  // truncated: a longer path
  }
  // The value is named after the executable's file name alone.
  const wchar_t* name = path.data();
  for (const wchar_t* p = path.data(); *p != 0; ++p)
    if (*p == L'\\' || *p == L'/') name = p + 1;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kEmulationKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  DWORD mode = kEmulationMode;
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode), sizeof mode);
  RegCloseKey(key);
}

}  // namespace zhost
