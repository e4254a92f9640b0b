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
  HINSTANCE instance = surface.Host().Instance();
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
                             surface.Window(), nullptr, instance, nullptr);
  if (m_window == nullptr) return;
  SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  Views().push_back(this);
  if (g_focusHook == nullptr) g_focusHook = SetWindowsHookExW(WH_CALLWNDPROC, OnCallWndProc, nullptr, GetCurrentThreadId());
  m_surface.AddPage(m_window, m_events, this);
  m_site = new Win32BrowserSite(this, m_window);
  // Without the control the view stays empty: every call below does nothing.
  if (FAILED(CoCreateInstance(kWebBrowser, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IOleObject),
                              reinterpret_cast<void**>(&m_object)))) {
    m_object = nullptr;
    return;
  }
  m_object->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&m_identity));
  if (m_identity != nullptr) m_site->Attach(m_identity);
  m_object->SetClientSite(m_site);
  OleSetContainedObject(m_object, TRUE);
  RECT rc{};
  GetClientRect(m_window, &rc);
  m_object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, m_site, 0, m_window, &rc);
  if (FAILED(m_object->QueryInterface(__uuidof(IWebBrowser2), reinterpret_cast<void**>(&m_browser)))) m_browser = nullptr;

  IConnectionPointContainer* container = nullptr;
  if (SUCCEEDED(m_object->QueryInterface(__uuidof(IConnectionPointContainer), reinterpret_cast<void**>(&container)))) {
    IConnectionPoint* point = nullptr;
    if (SUCCEEDED(container->FindConnectionPoint(__uuidof(DWebBrowserEvents2), &point))) {
      if (FAILED(point->Advise(static_cast<IDispatch*>(m_site), &m_cookie))) m_cookie = 0;
      point->Release();
    }
    container->Release();
  }
}

Win32WebView::~Win32WebView() {
  SetMuted(false);  // its ask for silence goes with it
  if (m_window != nullptr) {
    m_surface.RemovePage(m_window);
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    std::erase(Views(), this);
    if (Views().empty() && g_focusHook != nullptr) {
      UnhookWindowsHookEx(g_focusHook);
      g_focusHook = nullptr;
    }
  }
  if (m_site != nullptr) m_site->Detach();  // nothing more reaches the layer
  if (m_object != nullptr) {
    if (m_cookie != 0) {
      IConnectionPointContainer* container = nullptr;
      if (SUCCEEDED(m_object->QueryInterface(__uuidof(IConnectionPointContainer), reinterpret_cast<void**>(&container)))) {
        IConnectionPoint* point = nullptr;
        if (SUCCEEDED(container->FindConnectionPoint(__uuidof(DWebBrowserEvents2), &point))) {
          point->Unadvise(m_cookie);
          point->Release();
        }
        container->Release();
      }
    }
    if (m_browser != nullptr) {
      m_browser->Stop();
      m_browser->Release();
    }
    IOleInPlaceObject* inPlace = nullptr;
    if (SUCCEEDED(m_object->QueryInterface(__uuidof(IOleInPlaceObject), reinterpret_cast<void**>(&inPlace)))) {
      inPlace->InPlaceDeactivate();
      inPlace->Release();
    }
    m_object->Close(OLECLOSE_NOSAVE);
    m_object->SetClientSite(nullptr);
    m_object->Release();
  }
  if (m_identity != nullptr) m_identity->Release();
  if (m_site != nullptr) m_site->Release();
  if (m_window != nullptr) {
    DropFocus(m_window);
    DestroyWindow(m_window);
  }
}

void Win32WebView::SetMuted(bool muted) {
  if (muted == m_muted) return;
  m_muted = muted;
  Win32AudioSession::Silence(muted);
}

void Win32WebView::Place(const Rect& rc, bool visible) {
  if (m_window == nullptr) return;
  int width = std::max(0, rc.right - rc.left);
  int height = std::max(0, rc.bottom - rc.top);
  // A hidden page keeps no keyboard focus: keys go to what the layer draws.
  if (!visible) DropFocus(m_window);
  SetWindowPos(m_window, nullptr, rc.left, rc.top, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE | (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  IOleInPlaceObject* inPlace = nullptr;
  if (m_object != nullptr &&
      SUCCEEDED(m_object->QueryInterface(__uuidof(IOleInPlaceObject), reinterpret_cast<void**>(&inPlace)))) {
    RECT area{0, 0, width, height};
    inPlace->SetObjectRects(&area, &area);
    inPlace->Release();
  }
}

void Win32WebView::Navigate(const std::u16string& url) {
  if (m_browser == nullptr) return;
  m_failedUrl.clear();
  BSTR address = NewBstr(url);
  VARIANT none;
  VariantInit(&none);
  m_browser->Navigate(address, &none, &none, &none, &none);
  SysFreeString(address);
}

std::u16string Win32WebView::DocumentUrl() {
  if (m_browser == nullptr) return u"";
  BSTR url = nullptr;
  if (FAILED(m_browser->get_LocationURL(&url))) return u"";
  return TakeBstr(url);
}

IDispatch* Win32WebView::Script() const {
  // The control's error page is no site's document.
  if (m_browser == nullptr || !m_failedUrl.empty()) return nullptr;
  IDispatch* document = nullptr;
  if (FAILED(m_browser->get_Document(&document)) || document == nullptr) return nullptr;
  IHTMLDocument2* html = nullptr;
  IDispatch* script = nullptr;
  if (SUCCEEDED(document->QueryInterface(__uuidof(IHTMLDocument2), reinterpret_cast<void**>(&html)))) {
    if (FAILED(html->get_Script(&script))) script = nullptr;
    html->Release();
  }
  document->Release();
  return script;
}

bool Win32WebView::ScriptLookup(const std::u16string& name) {
  IDispatch* script = Script();
  if (script == nullptr) return false;
  std::u16string copy = name;
  LPOLESTR names[] = {reinterpret_cast<LPOLESTR>(copy.data())};
  DISPID id = DISPID_UNKNOWN;
  bool found = SUCCEEDED(script->GetIDsOfNames(IID{}, names, 1, LOCALE_USER_DEFAULT, &id));
  script->Release();
  return found;
}

void Win32WebView::CallFunction(const std::u16string& name, const std::vector<PageValue>& args) {
  IDispatch* script = Script();
  if (script == nullptr) return;
  std::u16string copy = name;
  LPOLESTR names[] = {reinterpret_cast<LPOLESTR>(copy.data())};
  DISPID id = DISPID_UNKNOWN;
  if (SUCCEEDED(script->GetIDsOfNames(IID{}, names, 1, LOCALE_USER_DEFAULT, &id))) {
    std::vector<VARIANT> params(args.size());
    for (size_t i = 0; i < args.size(); ++i)
      Win32PageObject::ToVariant(args[i], m_site, &params[args.size() - 1 - i]);  // last first
    DISPPARAMS dp{params.empty() ? nullptr : params.data(), nullptr, static_cast<UINT>(params.size()), 0};
    // The page may call back into the layer, which may close this view:
    // nothing of the view is touched after this.
    script->Invoke(id, IID{}, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr);
    for (VARIANT& v : params) VariantClear(&v);
  }
  script->Release();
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
  IOleInPlaceActiveObject* active = nullptr;
  if (m_object == nullptr ||
      FAILED(m_object->QueryInterface(__uuidof(IOleInPlaceActiveObject), reinterpret_cast<void**>(&active))))
    return false;
  bool taken = active->TranslateAccelerator(&msg) == S_OK;
  active->Release();
  return taken;
}

bool Win32WebView::IsTopFrame(IUnknown* frame) const {
  if (frame == nullptr || m_identity == nullptr) return false;
  IUnknown* identity = nullptr;
  if (FAILED(frame->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&identity)))) return false;
  bool top = identity == m_identity;
  identity->Release();
  return top;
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
  IHTMLWindow2* window = nullptr;
  if (FAILED(caller->QueryService(__uuidof(IHTMLWindow2), __uuidof(IHTMLWindow2), reinterpret_cast<void**>(&window))) ||
      window == nullptr)
    return E_ACCESSDENIED;
  std::u16string url;
  IHTMLDocument2* document = nullptr;
  if (SUCCEEDED(window->get_document(&document)) && document != nullptr) {
    BSTR address = nullptr;
    if (SUCCEEDED(document->get_URL(&address))) url = TakeBstr(address);
    document->Release();
  }
  // The frame's own browser object is the control itself only in the top frame.
  bool top = false;
  IServiceProvider* services = nullptr;
  if (SUCCEEDED(window->QueryInterface(__uuidof(IServiceProvider), reinterpret_cast<void**>(&services)))) {
    IWebBrowser2* browser = nullptr;
    if (SUCCEEDED(services->QueryService(__uuidof(IWebBrowserApp), __uuidof(IWebBrowser2), reinterpret_cast<void**>(&browser))) &&
        browser != nullptr) {
      top = IsTopFrame(browser);
      browser->Release();
    }
    services->Release();
  }
  window->Release();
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
