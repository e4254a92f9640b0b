// The Win32 web view on the system's WebBrowser control, run as a Windows
// program (under Wine in CI): the control in place in its child window, the
// browser emulation setting, a navigation that reaches a server with the
// right address and fails, the keys through the message loop's hook, and the
// page objects' refusals. Wine renders no page (its HTML engine is missing),
// so documents, the hand-over and calls from a real page are left to the
// headless and GTK suites.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Win32BrowserSite.h"
#include "Win32Host.h"
#include "Win32PageObject.h"
#include "Win32Surface.h"
#include "Win32WebView.h"

#include <mshtml.h>

using namespace zhost;

namespace {

int g_checks = 0;
int g_failures = 0;

#define CHECK(condition)                                                       \
  do {                                                                         \
    ++g_checks;                                                                \
    if (!(condition)) {                                                        \
      ++g_failures;                                                            \
      std::printf("%s:%d: failed: %s\n", __FILE__, __LINE__, #condition);      \
      std::fflush(stdout);                                                     \
    }                                                                          \
  } while (0)

struct Key {
  KeyCode key;
  bool down;
  bool repeat;
  bool operator==(const Key&) const = default;
};

class Recorder final : public WebViewEvents {
 public:
  void OnFocused() override { ++focused; }
  bool OnKey(KeyCode key, bool down, bool repeat) override {
    keys.push_back({key, down, repeat});
    if (closeOnKey != nullptr) closeOnKey->reset();  // the filter closes the tab
    return key == consumed;
  }
  void OnDocumentComplete(bool top, const std::u16string& url) override { documents.push_back({top, url}); }
  void OnPageCall(const std::u16string&, bool, unsigned, const std::u16string& method,
                  const std::vector<PageValue>&) override {
    calls.push_back(method);
  }

  int focused = 0;
  KeyCode consumed = VK_RETURN;
  std::vector<Key> keys;
  std::vector<std::pair<bool, std::u16string>> documents;
  std::vector<std::u16string> calls;
  std::unique_ptr<WebView>* closeOnKey = nullptr;
};

class Quiet final : public SurfaceEvents {
 public:
  void OnMouse(MouseKind, Point) override {}
  bool OnKey(KeyCode, bool, bool) override { return false; }
  void OnPaint(Painter&, const Rect&) override {}
  void OnChanged(const Rect&, SurfaceChange) override {}
  void OnCloseRequest() override {}
};

// A caller whose script engine names no window.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"  // COM objects go through Release only
class NoWindowCaller final : public IServiceProvider {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    *ppv = riid == __uuidof(IUnknown) || riid == __uuidof(IServiceProvider) ? this : nullptr;
    return *ppv != nullptr ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryService(REFGUID service, REFIID, void** ppv) override {
    if (service == __uuidof(IHTMLWindow2)) ++asked;
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  int asked = 0;
};

// Runs the thread's messages through the host's own loop.
void Pump(Win32Host& host, DWORD ms, const std::function<bool()>& done = [] { return false; }) {
  DWORD start = GetTickCount();
  while (!done() && GetTickCount() - start < ms) host.WaitForWork(host.NowMs() + 20);
}

// A loopback server that reads one request and drops the connection.
class OneRequestServer {
 public:
  OneRequestServer() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listener, 4);
    int length = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    u_long nonBlocking = 1;
    ioctlsocket(m_listener, FIONBIO, &nonBlocking);
  }
  ~OneRequestServer() {
    closesocket(m_listener);
    WSACleanup();
  }
  // True once a whole request head has arrived; the connection is then dropped.
  bool Poll() {
    if (!request.empty() && request.find("\r\n\r\n") != std::string::npos) return true;
    SOCKET client = accept(m_listener, nullptr, nullptr);
    if (client == INVALID_SOCKET) return false;
    u_long blocking = 0;
    ioctlsocket(client, FIONBIO, &blocking);
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      int n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    closesocket(client);
    return request.find("\r\n\r\n") != std::string::npos;
  }
  unsigned short port = 0;
  std::string request;

 private:
  SOCKET m_listener;
};

std::wstring ExeName() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring full = path;
  return full.substr(full.find_last_of(L"\\/") + 1);
}

MSG KeyMessage(HWND window, UINT message, WPARAM key, bool repeat) {
  MSG msg{};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = key;
  msg.lParam = 1 | (repeat ? (1L << 30) : 0) | (message == WM_KEYUP || message == WM_SYSKEYUP ? (3L << 30) : 0);
  return msg;
}

void TestControlInPlace(Win32Surface& surface) {
  Recorder events;
  std::unique_ptr<WebView> view = surface.CreateWebView(events, nullptr);
  HWND top = surface.Window();

  // The engine's current document mode for this executable, in the user's hive.
  DWORD mode = 0;
  DWORD size = sizeof mode;
  LONG read = RegGetValueW(HKEY_CURRENT_USER,
                           L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION",
                           ExeName().c_str(), RRF_RT_REG_DWORD, nullptr, &mode, &size);
  CHECK(read == ERROR_SUCCESS);
  CHECK(mode == 11001);

  view->Place({10, 20, 410, 320}, true);
  HWND page = FindWindowExW(top, nullptr, L"ZimbrelWebView", nullptr);
  CHECK(page != nullptr);
  RECT rc{};
  GetWindowRect(page, &rc);
  MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&rc), 2);
  CHECK(rc.left == 10 && rc.top == 20 && rc.right == 410 && rc.bottom == 320);
  CHECK(IsWindowVisible(page));
  // The control made its own window inside the view's, filling it.
  HWND control = GetWindow(page, GW_CHILD);
  CHECK(control != nullptr);
  RECT inner{};
  GetWindowRect(control, &inner);
  CHECK(inner.right - inner.left == 400 && inner.bottom - inner.top == 300);
  CHECK(view->DocumentUrl().empty());

  // Hidden views keep their window and place; a moved view's control follows.
  view->Place({0, 0, 200, 100}, false);
  CHECK(!IsWindowVisible(page));
  GetWindowRect(control, &inner);
  CHECK(inner.right - inner.left == 200 && inner.bottom - inner.top == 100);
  view->Place({10, 20, 410, 320}, true);
  CHECK(IsWindowVisible(page));

  view.reset();
  CHECK(!IsWindow(page));
}

void TestNavigationReachesServerAndFails(Win32Host& host, Win32Surface& surface) {
  OneRequestServer server;
  Recorder events;
  std::unique_ptr<WebView> view = surface.CreateWebView(events, nullptr);
  view->Place({0, 0, 400, 300}, true);
  std::string path = "/e2e/probe.html?tab=1";
  std::string url = "http://127.0.0.1:" + std::to_string(server.port) + path;
  view->Navigate(std::u16string(url.begin(), url.end()));
  Pump(host, 20000, [&] { return server.Poll(); });
  CHECK(server.request.rfind("GET " + path + " HTTP/1.1\r\n", 0) == 0);
  CHECK(server.request.find("\r\nHost: 127.0.0.1:" + std::to_string(server.port) + "\r\n") != std::string::npos);
  std::printf("request: %s\n", server.request.substr(0, server.request.find("\r\n")).c_str());

  // The dropped connection fails the load: the control's own error page is
  // no site's document, so nothing completes for the layer and it gets no objects.
  Pump(host, 3000);
  CHECK(events.documents.empty());
  CHECK(!view->ScriptLookup(u"SaveCppObject"));
  view->CallFunction(u"SaveCppObject", {PageValue{PageValue::Kind::String, false, 0, u"x"}});
  CHECK(events.calls.empty());
  view.reset();
  Pump(host, 500);
}

void TestKeysThroughTheSurface(Win32Host& host, Win32Surface& surface) {
  Recorder events;
  std::unique_ptr<WebView> view = surface.CreateWebView(events, nullptr);
  HWND top = surface.Window();
  view->Place({0, 0, 400, 300}, true);
  HWND page = FindWindowExW(top, nullptr, L"ZimbrelWebView", nullptr);
  HWND control = GetWindow(page, GW_CHILD);
  CHECK(control != nullptr);

  // Keys of the page's windows go to the program's filter first; what it
  // consumes is dropped.
  struct Case {
    UINT message;
    WPARAM key;
    bool repeat;
    Key seen;
  } cases[] = {
      {WM_KEYDOWN, VK_RETURN, false, {VK_RETURN, true, false}},
      {WM_KEYDOWN, VK_RETURN, true, {VK_RETURN, true, true}},
      {WM_KEYUP, VK_RETURN, false, {VK_RETURN, false, false}},
      {WM_SYSKEYDOWN, VK_LEFT, false, {VK_LEFT, true, false}},
      {WM_SYSKEYUP, VK_LEFT, false, {VK_LEFT, false, false}},
      {WM_KEYDOWN, VK_F5, false, {VK_F5, true, false}},
  };
  for (const Case& c : cases) {
    events.keys.clear();
    MSG msg = KeyMessage(control, c.message, c.key, c.repeat);
    bool dropped = surface.PageKey(msg);
    CHECK(events.keys.size() == 1 && events.keys[0] == c.seen);
    if (c.key == events.consumed) CHECK(dropped);
  }

  // Keys of other windows, and other messages, are not the page's.
  events.keys.clear();
  MSG outside = KeyMessage(top, WM_KEYDOWN, VK_RETURN, false);
  CHECK(!surface.PageKey(outside));
  CHECK(events.keys.empty());

  // The keyboard focus arriving in the page (a click, or the control
  // itself) is reported once it has arrived.
  SetFocus(control);
  CHECK(events.focused == 0);
  Pump(host, 300);
  CHECK(events.focused == 1);
  SetFocus(top);
  Pump(host, 300);
  CHECK(events.focused == 1);

  // Real messages through the host's loop take the same way.
  events.keys.clear();
  PostMessageW(control, WM_KEYDOWN, VK_RETURN, 1);
  Pump(host, 300);
  CHECK(events.keys.size() == 1 && events.keys[0] == (Key{VK_RETURN, true, false}));

  // A filter that closes the tab: the key is dropped, nothing else happens.
  events.closeOnKey = &view;
  MSG closing = KeyMessage(control, WM_KEYDOWN, VK_F5, false);
  surface.PageKey(closing);
  CHECK(view == nullptr);
  CHECK(!IsWindow(page));
  events.keys.clear();
  MSG late = KeyMessage(control, WM_KEYDOWN, VK_RETURN, false);
  CHECK(!surface.PageKey(late));
  CHECK(events.keys.empty());
}

VARIANT Text(const wchar_t* text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(text);
  return v;
}

void TestArgumentShapes() {
  PageMethod method{u"JSCallCpp", {PageValue::Kind::String, PageValue::Kind::Number, PageValue::Kind::Boolean}};
  VARIANT title = Text(L"标题");
  VARIANT whole;
  VariantInit(&whole);
  whole.vt = VT_I4;
  whole.lVal = 7;
  VARIANT real = whole;
  real.vt = VT_R8;
  real.dblVal = 2.5;
  VARIANT yes;
  VariantInit(&yes);
  yes.vt = VT_BOOL;
  yes.boolVal = VARIANT_TRUE;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_DISPATCH;
  self.pdispVal = nullptr;
  VARIANT byRef;
  VariantInit(&byRef);
  byRef.vt = VT_BYREF | VT_VARIANT;
  byRef.pvarVal = &title;
  DISPID thisId = DISPID_THIS;

  struct Case {
    const char* name;
    std::vector<VARIANT> args;  // as they arrive: named first, then last to first
    UINT named;
    bool accepted;
  } cases[] = {
      {"exact shape", {yes, whole, title}, 0, true},
      {"a double", {yes, real, title}, 0, true},
      {"this as a named argument", {self, yes, whole, title}, 1, true},
      {"a string by reference", {yes, whole, byRef}, 0, true},
      {"one too few", {whole, title}, 0, false},
      {"one too many", {yes, yes, whole, title}, 0, false},
      {"a number for the string", {yes, whole, whole}, 0, false},
      {"an object for the boolean", {self, whole, title}, 0, false},
      {"arguments in the wrong order", {title, whole, yes}, 0, false},
  };
  for (Case& c : cases) {
    DISPPARAMS params{c.args.data(), c.named != 0 ? &thisId : nullptr, static_cast<UINT>(c.args.size()), c.named};
    std::vector<PageValue> args;
    bool accepted = Win32PageObject::ArgsOf(&params, method, &args);
    if (accepted != c.accepted) std::printf("case: %s\n", c.name);
    CHECK(accepted == c.accepted);
    if (accepted) {
      CHECK(args.size() == 3);
      CHECK(args[0].kind == PageValue::Kind::String && args[0].text == u"标题");
      CHECK(args[1].kind == PageValue::Kind::Number && (args[1].number == 7 || args[1].number == 2.5));
      CHECK(args[2].kind == PageValue::Kind::Boolean && args[2].boolean);
    }
  }
  VariantClear(&title);
}

void TestPageObjectRefusals(Win32Surface& surface) {
  Recorder events;
  std::unique_ptr<WebView> view = surface.CreateWebView(events, nullptr);
  HWND top = surface.Window();
  HWND window = FindWindowExW(top, nullptr, L"ZimbrelWebView", nullptr);
  auto* site = new Win32BrowserSite(static_cast<Win32WebView*>(view.get()), window);

  auto methods = std::make_shared<std::vector<PageMethod>>(
      std::vector<PageMethod>{{u"JSCallCpp", {PageValue::Kind::String, PageValue::Kind::String}}});
  PageValue handed{PageValue::Kind::Object, false, 0, u"", 3, methods};
  VARIANT object;
  Win32PageObject::ToVariant(handed, site, &object);
  CHECK(object.vt == VT_DISPATCH && object.pdispVal != nullptr);
  IDispatchEx* page = nullptr;
  CHECK(SUCCEEDED(object.pdispVal->QueryInterface(__uuidof(IDispatchEx), reinterpret_cast<void**>(&page))));

  // The page sees exactly the described methods, by their exact names.
  BSTR name = SysAllocString(L"JSCallCpp");
  BSTR other = SysAllocString(L"jscallcpp");
  DISPID id = 0;
  DISPID none = 0;
  CHECK(page->GetDispID(name, fdexNameCaseSensitive, &id) == S_OK && id == 1);
  CHECK(page->GetDispID(other, fdexNameCaseInsensitive, &none) == DISP_E_UNKNOWNNAME);
  DISPID next = 0;
  CHECK(page->GetNextDispID(fdexEnumAll, DISPID_STARTENUM, &next) == S_OK && next == id);
  CHECK(page->GetNextDispID(fdexEnumAll, id, &next) == S_FALSE);
  SysFreeString(name);
  SysFreeString(other);

  VARIANT args[2] = {Text(L"http://127.0.0.1/"), Text(L"title")};
  DISPPARAMS params{args, nullptr, 2, 0};
  NoWindowCaller caller;
  VARIANT result;
  // No caller, or one that names no window: refused before the layer sees it.
  CHECK(page->InvokeEx(id, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr) ==
        E_ACCESSDENIED);
  CHECK(page->InvokeEx(id, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, &caller) ==
        E_ACCESSDENIED);
  CHECK(caller.asked == 1);
  CHECK(page->Invoke(id, IID{}, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr) ==
        E_ACCESSDENIED);
  // Calls of another shape fail as the script's errors.
  DISPPARAMS one{args, nullptr, 1, 0};
  CHECK(page->InvokeEx(id, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &one, &result, nullptr, &caller) ==
        DISP_E_BADPARAMCOUNT);
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  VARIANT mixed[2] = {args[0], number};
  DISPPARAMS wrong{mixed, nullptr, 2, 0};
  CHECK(page->InvokeEx(id, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &wrong, &result, nullptr, &caller) ==
        DISP_E_TYPEMISMATCH);
  CHECK(page->InvokeEx(id, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &params, &result, nullptr, &caller) ==
        DISP_E_MEMBERNOTFOUND);
  CHECK(page->InvokeEx(2, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, &caller) ==
        DISP_E_MEMBERNOTFOUND);
  CHECK(events.calls.empty());

  // A page that keeps the object after its tab closed reaches nobody.
  site->Detach();
  view.reset();
  CHECK(page->InvokeEx(id, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, &caller) ==
        E_ACCESSDENIED);
  CHECK(events.calls.empty());
  VariantClear(&args[0]);
  VariantClear(&args[1]);
  page->Release();
  VariantClear(&object);
  site->Release();
}

}  // namespace

int wmain() {
  if (FAILED(OleInitialize(nullptr))) {
    std::printf("OleInitialize failed\n");
    return 2;
  }
  {
    Win32Host host(GetModuleHandleW(nullptr));
    Quiet quiet;
    std::unique_ptr<Surface> surface = host.CreateSurface(quiet, {0, 0, 640, 480}, true, nullptr);
    surface->Show(SurfaceState::Normal);
    auto& win32 = static_cast<Win32Surface&>(*surface);
    TestControlInPlace(win32);
    TestNavigationReachesServerAndFails(host, win32);
    TestKeysThroughTheSurface(host, win32);
    TestArgumentShapes();
    TestPageObjectRefusals(win32);
  }
  OleUninitialize();
  std::printf("web view test: %d checks, %d failed\n", g_checks, g_failures);
  return g_failures == 0 ? 0 : 1;
}
