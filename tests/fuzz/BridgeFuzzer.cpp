// The script bridge under arbitrary calls: GetIDsOfNames and Invoke of the
// dialog's automation object with any names, argument counts, variant types
// and strings, and page calls and completed documents through the headless
// host with any methods, arguments and frame addresses.
//
// An input is lines of tab-separated fields (see the seeds in corpus/bridge):
//   names  NAME...                         GetIDsOfNames ("~" is a null name)
//   names-null / names-noid NAME           null name array / null id array
//   invoke DISPID FLAGS ARG...             ARG: s:TEXT s~ i:N r:X b:N n e o z u v:ARG t:VT
//   invoke-noparams DISPID / invoke-noargs DISPID COUNT
//   call   TAB FRAME OBJECT METHOD TOP VALUE...   VALUE: s:TEXT n u b:N d:X o:N
//   doc    TAB TOP URL                     a document completes
//   funcs  NAME...                         the global functions pages define
//   open   MODE TITLE ADDRESS / close ID / tick
// TAB is a strip position, "gone" (a closed tab's browser) or h:N (any handle).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DialogCensus.h"
#include "FuzzText.h"
#include "HeadlessDriver.h"
#include "PortalConfig.h"
#include "UrlOrigin.h"
#include "controls/ExplorerWebeb.h"
#include "private/WindowSystem.h"
#include "tabs/TabManager.h"

namespace {

using fuzz::Fields;
using Kind = zhost::PageValue::Kind;

// Passed to fuzz::Lines as the bound on how many steps one input can make the dialog take.
constexpr size_t kMaxLines = 64;

// A snapshot of what a script could change about the tabs. The defaulted comparison covers ids,
// strip order, navigation counts and the active id, so reloading or merely activating an open tab
// counts as a change just as opening one does.
struct TabsSeen {
  std::vector<std::pair<int, size_t>> tabs;  // id and navigations so far
  int active = 0;
  bool operator==(const TabsSeen&) const = default;
};

bool IsWebAddress(const std::u16string& address) {
  size_t colon = address.find(u':');
  if (colon == std::u16string::npos) return false;
  std::u16string scheme;
  for (char16_t c : address.substr(0, colon))
    scheme.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c);
  return scheme == u"http" || scheme == u"https";
}

// One dialog's life under one input. Run must be called between the constructor and Finish,
// because both checks lean on censuses the constructor takes: m_before from before the dialog
// existed, and m_own for the dialog without its tabs.
class Session {
 public:
  Session(zhost::HeadlessDriver& host, const fault::TabCost& cost) : m_host(host), m_cost(cost) {
    const std::u16string list = ZIMBREL_PORTAL_ORIGINS;
    // Splits at semicolons, the last piece included: for "a;b" the pieces end at 1 and 3, then
    // start becomes 4 and passes the size of 3. A piece that yields no origin is dropped, so the
    // trusted list never holds an empty string.
    for (size_t start = 0; start <= list.size();) {
      size_t end = std::min(list.find(u';', start), list.size());
      std::u16string origin = zhost::UrlOrigin(list.substr(start, end - start));
      if (!origin.empty()) m_trusted.push_back(origin);
      start = end + 1;
    }
    m_host.SetPageFunctions({u"SaveCppObject"});
    // Taken before the dialog is constructed, so Finish can demand exactly these figures again.
    m_before = fault::Now();
    m_dlg = std::make_unique<CZimbrelDlg>();
    m_dlg->Create(IDD_MAIN);
    m_host.Pump();
    const fault::Census now = fault::Now(), tabs = fault::TabShare(*m_dlg, m_cost);
    // The dialog's share without tabs. With 40 windows of which the tabs account for 6, the share
    // is 34; once the tabs account for 12, Run expects 46. This way the expected total follows the
    // open tabs and needs no fixed number.
    m_own = fault::Census{now.windows - tabs.windows, now.gdi - tabs.gdi};
    // The first tab's portal page has the object, as after a real start.
    m_host.CompleteDocument(m_dlg->m_pTabManager->m_entries[0].pBrowser->m_hWnd, true);
  }

  // Takes the dialog down and checks that nothing of it stays.
  void Finish() {
    // The window goes before the object, and the pump comes before the census, so work still
    // queued by the teardown is done when the counting starts.
    m_dlg->DestroyWindow();
    m_dlg.reset();
    m_host.Pump();
    const fault::Census now = fault::Now();
    if (now.windows != m_before.windows || now.gdi != m_before.gdi)
      fuzz::Fail("the dialog left windows or GDI objects behind");
    if (!m_host.WebViews().empty() || !m_host.TrayIcons().empty()) fuzz::Fail("the dialog left host objects behind");
  }

  // Carries out one line, then checks the dialog whatever the line was; an unknown operation does
  // nothing but is still followed by the checks. The line must hold at least one field, since the
  // operation is read from f[0] directly.
  void Run(const Fields& f) {
    const std::string& op = f[0];
    if (op == "names" || op == "names-null" || op == "names-noid") Names(f);
    else if (op == "invoke" || op == "invoke-noparams" || op == "invoke-noargs") Invoke(f);
    else if (op == "call") Call(f);
    else if (op == "doc") Document(f);
    else if (op == "funcs") Functions(f);
    else if (op == "open") Open(f);
    else if (op == "close") Close(f);
    else if (op == "tick") m_host.Advance(200);
    // Comes first, because the checks below reach into the dialog and its tab manager and mean
    // something only while the window lives.
    if (m_dlg->HasEnded() || !IsWindow(m_dlg->m_hWnd)) fuzz::Fail("the bridge closed the dialog");
    if (std::string fault = fault::PoolFault(*m_dlg); !fault.empty()) fuzz::Fail(fault);
    const fault::Census now = fault::Now(), tabs = fault::TabShare(*m_dlg, m_cost);
    if (now.windows != m_own.windows + tabs.windows || now.gdi != m_own.gdi + tabs.gdi)
      fuzz::Fail("windows or GDI objects do not match the open tabs");
    if (m_host.WebViews().size() != m_dlg->m_pTabManager->m_entries.size())
      fuzz::Fail("web views do not match the tabs");
  }

 private:
  // Lets a line with too few fields run all the same: a missing field reads as an empty string.
  static std::string Field(const Fields& f, size_t i) { return i < f.size() ? f[i] : std::string(); }

  // Compares whole origins, not prefixes of the address. A URL without an origin is refused before
  // the list is searched.
  bool Trusted(const std::u16string& url) const {
    std::u16string origin = zhost::UrlOrigin(url);
    return !origin.empty() && std::find(m_trusted.begin(), m_trusted.end(), origin) != m_trusted.end();
  }

  TabsSeen SeeTabs() const {
    TabsSeen seen;
    for (const TabEntry& e : m_dlg->m_pTabManager->m_entries) {
      // A tab whose browser has no web view in the host is recorded with zero navigations.
      const zhost::WebViewState* view = m_host.WebViewOf(e.pBrowser->m_hWnd);
      seen.tabs.emplace_back(e.nID, view != nullptr ? view->navigations.size() : 0);
    }
    seen.active = m_dlg->m_pTabManager->m_activeId;
    return seen;
  }

  // A tab counts as new when its id was not in the snapshot, so tabs opened earlier by an "open"
  // line, which may carry any address, are not judged here.
  void NewTabsAreWebAddresses(const TabsSeen& before) const {
    for (const TabEntry& e : m_dlg->m_pTabManager->m_entries) {
      bool isNew =
          std::none_of(before.tabs.begin(), before.tabs.end(), [&](const auto& t) { return t.first == e.nID; });
      if (isNew && !IsWebAddress(e.szAddress)) fuzz::Fail("a script opened an address that is not http or https");
    }
  }

  // Turns the TAB field into a window handle. A position outside the strip, or "gone" before any
  // tab was closed, gives a null handle, which callers pass on so that the host and dialog meet it
  // too.
  HWND Browser(const std::string& which) {
    if (which == "gone") return m_gone.empty() ? nullptr : m_gone.back();
    if (which.rfind("h:", 0) == 0)
      return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(fuzz::Integer(which.substr(2))));
    const auto& entries = m_dlg->m_pTabManager->m_entries;
    long index = fuzz::Integer(which);
    if (index < 0 || static_cast<size_t>(index) >= entries.size()) return nullptr;
    return entries[static_cast<size_t>(index)].pBrowser->m_hWnd;
  }

  void Names(const Fields& f) {
    std::vector<std::u16string> names;
    std::vector<LPOLESTR> list;
    for (size_t i = 1; i < f.size(); ++i) names.push_back(fuzz::Utf16(f[i]));
    // A second loop, because the pointers are taken only once the vector has stopped growing; a
    // reallocation would move the strings and leave earlier pointers dangling. The operation sits
    // in f[0], hence the name for field i is names[i - 1].
    for (size_t i = 1; i < f.size(); ++i) list.push_back(f[i] == "~" ? nullptr : names[i - 1].data());
    // The -7 marks slots nobody wrote, which lets the last check tell a refused call that still
    // stored something. The count is capped at 8 to match this array.
    DISPID ids[8] = {-7, -7, -7, -7, -7, -7, -7, -7};
    const UINT count = static_cast<UINT>(std::min<size_t>(list.size(), 8));
    IDispatch* object = m_dlg.get();
    HRESULT hr = object->GetIDsOfNames(IID_NULL, f[0] == "names-null" ? nullptr : list.data(), count,
                                       LOCALE_USER_DEFAULT, f[0] == "names-noid" ? nullptr : ids);
    // Names are read up to their first NUL, as the automation contract has it.
    const bool known = f[0] == "names" && count == 1 && list[0] != nullptr && std::u16string(list[0]) == u"JSCallCpp";
    // Success is expected in exactly one case: a single name equal to JSCallCpp with both arrays
    // given. Two names must be refused even when the first is JSCallCpp.
    if (SUCCEEDED(hr) != known) fuzz::Fail("GetIDsOfNames answered wrongly for a name");
    if (known && ids[0] != 123) fuzz::Fail("JSCallCpp has another id");
    if (!known && std::any_of(std::begin(ids), std::end(ids), [](DISPID id) { return id != -7; }))
      fuzz::Fail("a refused GetIDsOfNames wrote an id");
  }

  // One argument from its text; by-reference ones point into `pool`.
  VARIANT Arg(const std::string& text, std::vector<std::unique_ptr<VARIANT>>& pool, int depth = 0) {
    VARIANT v;
    VariantInit(&v);
    const std::string kind = text.substr(0, text.find(':'));
    const std::string value = text.find(':') == std::string::npos ? "" : text.substr(text.find(':') + 1);
    if (kind == "s") {
      v.vt = VT_BSTR;
      v.bstrVal = SysAllocString(fuzz::Utf16(value).c_str());
    } else if (kind == "s~") {
      v.vt = VT_BSTR;
    } else if (kind == "i") {
      v.vt = VT_I4;
      v.lVal = static_cast<LONG>(fuzz::Integer(value));
    } else if (kind == "r") {
      v.vt = VT_R8;
      v.dblVal = fuzz::Real(value);
    } else if (kind == "b") {
      v.vt = VT_BOOL;
      v.boolVal = static_cast<VARIANT_BOOL>(fuzz::Integer(value));
    } else if (kind == "n") {
      v.vt = VT_NULL;
    } else if (kind == "o") {
      v.vt = VT_DISPATCH;
      v.pdispVal = m_dlg.get();  // the dialog counts no references
    } else if (kind == "z") {
      v.vt = VT_DISPATCH;
    } else if (kind == "u") {
      v.vt = VT_UNKNOWN;
    } else if (kind == "v" && depth < 3) {
      pool.push_back(std::make_unique<VARIANT>(Arg(value, pool, depth + 1)));
      v.vt = VT_VARIANT | VT_BYREF;
      v.pvarVal = pool.back().get();
    } else if (kind == "t") {
      // Any type code, with an empty payload: pointers stay null.
      v.vt = static_cast<VARTYPE>(fuzz::Integer(value));
      // A by-reference type code needs something to point at, so it gets an empty variant from the
      // pool whatever base type the code names.
      if ((v.vt & VT_BYREF) != 0) {
        pool.push_back(std::make_unique<VARIANT>());
        VariantInit(pool.back().get());
        v.pvarVal = pool.back().get();
      }
    }
    return v;
  }

  void Invoke(const Fields& f) {
    const DISPID id = static_cast<DISPID>(fuzz::Integer(Field(f, 1)));
    std::vector<std::unique_ptr<VARIANT>> pool;
    std::vector<VARIANT> args;  // as the script wrote them, then reversed: automation passes last first
    if (f[0] == "invoke")
      for (size_t i = 3; i < f.size() && args.size() < 16; ++i) args.push_back(Arg(f[i], pool));
    std::reverse(args.begin(), args.end());
    DISPPARAMS params{args.empty() ? nullptr : args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    // The array pointer is null here, since only "invoke" fills args, while the count is whatever
    // the line says.
    if (f[0] == "invoke-noargs") params.cArgs = static_cast<UINT>(fuzz::Integer(Field(f, 2)));
    const WORD flags = f[0] == "invoke" ? static_cast<WORD>(fuzz::Integer(Field(f, 2))) : DISPATCH_METHOD;
    // The only form of call that may touch the tabs: id 123 with two non-null strings, the address
    // being http or https. It is used in one direction: a call without this shape must change
    // nothing, but one with it is not required to open a tab.
    const bool shape = f[0] == "invoke" && id == 123 && args.size() == 2 && args[0].vt == VT_BSTR &&
                       args[1].vt == VT_BSTR && args[0].bstrVal != nullptr && args[1].bstrVal != nullptr &&
                       IsWebAddress(args[0].bstrVal);
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO excep{};
    UINT argErr = 0;
    const TabsSeen before = SeeTabs();
    IDispatch* object = m_dlg.get();
    object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, f[0] == "invoke-noparams" ? nullptr : &params, &result,
                   &excep, &argErr);
    // Pumped before the snapshots are compared, so an effect the call left queued is seen as well.
    m_host.Pump();
    if (!shape && !(SeeTabs() == before)) fuzz::Fail("a refused automation call changed the tabs");
    NewTabsAreWebAddresses(before);
    VariantClear(&result);
    // Clearing a by-reference variant does not release what it points to, so the pool is cleared
    // on its own, after the arguments that refer to it.
    for (VARIANT& v : args) VariantClear(&v);
    for (auto& v : pool) VariantClear(v.get());
  }

  // The page-side counterpart of Arg, with the same cut at the first colon. Text that matches no
  // branch, "u" among it, stays a default PageValue.
  zhost::PageValue Value(const std::string& text) {
    zhost::PageValue v;
    const std::string kind = text.substr(0, text.find(':'));
    const std::string value = text.find(':') == std::string::npos ? "" : text.substr(text.find(':') + 1);
    if (kind == "s") {
      v.kind = Kind::String;
      v.text = fuzz::Utf16(value);
    } else if (kind == "n") {
      v.kind = Kind::Null;
    } else if (kind == "b") {
      v.kind = Kind::Boolean;
      v.boolean = fuzz::Integer(value) != 0;
    } else if (kind == "d") {
      v.kind = Kind::Number;
      v.number = fuzz::Real(value);
    } else if (kind == "o") {
      v.kind = Kind::Object;
      v.object = static_cast<unsigned>(fuzz::Integer(value));
    }
    return v;
  }

  void Call(const Fields& f) {
    HWND browser = Browser(Field(f, 1));
    const std::u16string frame = fuzz::Utf16(Field(f, 2));
    const unsigned object = static_cast<unsigned>(fuzz::Integer(Field(f, 3)));
    const std::u16string method = fuzz::Utf16(Field(f, 4));
    const bool top = fuzz::Integer(Field(f, 5)) != 0;
    std::vector<zhost::PageValue> args;
    for (size_t i = 6; i < f.size() && args.size() < 16; ++i) args.push_back(Value(f[i]));
    // Both the calling frame and the document in the browser must be trusted: a trusted frame
    // inside a foreign page does not qualify, nor does a foreign frame inside a portal page.
    // Worked out before the call, so it describes the page as it was when calling.
    const bool trusted = Trusted(frame) && Trusted(m_host.DocumentOf(browser));
    const TabsSeen before = SeeTabs();
    m_host.PageCall(browser, frame, object, method, args, top);
    if (!trusted && !(SeeTabs() == before)) fuzz::Fail("a call from an untrusted page changed the tabs");
    NewTabsAreWebAddresses(before);
  }

  void Document(const Fields& f) {
    HWND browser = Browser(Field(f, 1));
    // The function calls are counted before and after; a rise means this completion handed
    // something to the page, and then the document now in the browser must be trusted. A trusted
    // document that receives nothing is not reported.
    const size_t calls = m_host.FunctionCalls().size();
    m_host.CompleteDocument(browser, fuzz::Integer(Field(f, 2)) != 0, fuzz::Utf16(Field(f, 3)));
    if (m_host.FunctionCalls().size() > calls && !Trusted(m_host.DocumentOf(browser)))
      fuzz::Fail("the automation object went to an untrusted document");
  }

  void Functions(const Fields& f) {
    std::vector<std::u16string> names;
    for (size_t i = 1; i < f.size(); ++i) names.push_back(fuzz::Utf16(f[i]));
    m_host.SetPageFunctions(names);
  }

  // Goes through OpenLink as the program itself does, not through a script, so the mode and
  // address are unrestricted and no http or https check follows.
  void Open(const Fields& f) {
    const std::u16string title = fuzz::Utf16(Field(f, 2)), address = fuzz::Utf16(Field(f, 3));
    OpenLink(title.c_str(), m_dlg->m_pTabManager, static_cast<int>(fuzz::Integer(Field(f, 1))), address.c_str());
    m_host.Pump();
  }

  void Close(const Fields& f) {
    const int id = static_cast<int>(fuzz::Integer(Field(f, 1)));
    // The handle is saved before CloseTab, while the entry still exists, so that later lines can
    // aim at the closed browser as "gone". An id that matches no tab is still passed to CloseTab.
    for (const TabEntry& e : m_dlg->m_pTabManager->m_entries)
      if (e.nID == id) m_gone.push_back(e.pBrowser->m_hWnd);
    m_dlg->m_pTabManager->CloseTab(id);
    m_host.Pump();
  }

  zhost::HeadlessDriver& m_host;
  // Refers to the measurement the caller keeps, which must outlive the session.
  const fault::TabCost& m_cost;
  std::unique_ptr<CZimbrelDlg> m_dlg;
  std::vector<std::u16string> m_trusted;
  std::vector<HWND> m_gone;
  fault::Census m_before, m_own;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // Measured once per process, on a host of its own that is removed again with the window system
  // reset, so that the first input starts from the same state as the later ones.
  static fault::TabCost cost = [] {
    zhost::HeadlessDriver host;
    zhost::InstallHost(&host);
    fault::TabCost measured = fault::MeasureTabCost(host);
    zplat::WindowSystem::Get().Reset();
    zhost::InstallHost(nullptr);
    return measured;
  }();
  {
    zhost::HeadlessDriver host;
    zhost::InstallHost(&host);
    {
      // The inner block ends the session while its host is still installed; only then is the
      // window system reset and the host removed. Finish is called explicitly, so its checks run
      // before the session's members are destroyed.
      Session session(host, cost);
      for (const Fields& line : fuzz::Lines(data, size, kMaxLines)) session.Run(line);
      session.Finish();
    }
    zplat::WindowSystem::Get().Reset();
    zhost::InstallHost(nullptr);
  }
  return 0;
}
