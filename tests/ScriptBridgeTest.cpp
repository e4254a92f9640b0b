// The script bridge: the automation object's refusals and results, the
// hand-over to completed documents, and calls coming back from pages.
#include "DialogFixture.h"
#include "PortalConfig.h"

namespace {

using Kind = zhost::PageValue::Kind;

// Every path below is appended with its own leading slash, so the base must end without one.
const std::u16string kPortal = ZIMBREL_PORTAL_BASE;
const std::u16string kGame = kPortal + u"/zimbrel_game.php";

// The initialiser is positional: the kind first, then a slot for each sort of value. Slots the
// kind does not use stay false, zero or empty.
zhost::PageValue Text(const std::u16string& s) { return zhost::PageValue{Kind::String, false, 0, s, 0}; }
zhost::PageValue Number(double n) { return zhost::PageValue{Kind::Number, false, n, u"", 0}; }

// "Name(kind, kind) Name()" of the methods a page learns for a handed object.
std::string Describe(const zhost::PageMethods& methods) {
  // Indexed by the numeric value of Kind, so the names must stand in the enumerators' order, and a
  // new kind needs an entry here.
  static const char* const kKinds[] = {"undefined", "null", "boolean", "number", "string", "object"};
  std::string out;
  // A null table skips the loop and gives an empty string, just as an empty table would. Tests
  // that mean "no table" therefore compare methods with nullptr instead.
  for (size_t i = 0; methods != nullptr && i < methods->size(); ++i) {
    const zhost::PageMethod& m = (*methods)[i];
    out += (i != 0 ? " " : "") + zhost::Utf8(m.name) + "(";
    for (size_t k = 0; k < m.args.size(); ++k) out += (k != 0 ? ", " : "") + std::string(kKinds[static_cast<int>(m.args[k])]);
    out += ")";
  }
  return out;
}

// An automation object of no program: counted references, no methods of its own.
class CBareObject : public IDispatch {
 public:
  virtual ~CBareObject() = default;
  // Refuses every interface, IUnknown included, so a holder can only keep the IDispatch pointer it
  // was given. The out pointer is cleared first, as COM asks of a failed query.
  HRESULT QueryInterface(REFIID, void** ppv) override {
    if (ppv != nullptr) *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_nRefs; }
  ULONG Release() override {
    // The new count is copied out because m_nRefs no longer exists once the object has deleted
    // itself.
    ULONG n = --m_nRefs;
    if (n == 0) delete this;
    return n;
  }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

 private:
  // Starts at one for the creator, who must give that reference back with Release. The object must
  // live on the heap, since the last Release deletes it.
  ULONG m_nRefs = 1;
};

// Counts the references taken on the automation object.
class CCountingDlg : public CZimbrelDlg {
 public:
  // The dialog's own AddRef and Release return 1 whatever was taken, so an unbalanced caller shows
  // only in these two tallies.
  int adds = 0, releases = 0;
  ULONG AddRef() override {
    ++adds;
    return CZimbrelDlg::AddRef();
  }
  ULONG Release() override {
    ++releases;
    return CZimbrelDlg::Release();
  }
};

// Tests reach the dialog in two ways. Call invokes the automation object directly, while
// host.PageCall comes in as a page would, with a frame address and an object id, and so also meets
// the checks on where a call comes from.
class ScriptBridgeTest : public DialogTest {
 protected:
  IDispatch* Object() const { return static_cast<IDispatch*>(dlg.get()); }
  HRESULT Call(std::vector<VARIANT> args) {  // args as the script wrote them, first to last
    // DISPPARAMS holds arguments last to first, so a script's (title, address) is passed as
    // {address, title}.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // 123 is the id that GetIDsOfNames gives for JSCallCpp.
    HRESULT hr = Object()->Invoke(123, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    // Call takes over the strings in args. The reversed vector holds plain copies sharing the same
    // BSTR pointers, so only one of the two may be cleared; clearing both would free each string
    // twice.
    for (VARIANT& v : args) VariantClear(&v);
    // Runs whatever the call left in the queue, so that callers can look at the tabs straight
    // away.
    host.Pump();
    return hr;
  }
  static VARIANT Str(const char16_t* s) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    // A null s gives a null BSTR, while u"" gives an allocated empty one. The tests pass both.
    v.bstrVal = s != nullptr ? SysAllocString(s) : nullptr;
    return v;
  }
  static VARIANT Long(LONG n) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = n;
    return v;
  }
  HWND Browser(size_t tab = 0) const { return Tabs().m_entries[tab].pBrowser->m_hWnd; }
  // The objects handed to a browser's page so far.
  std::vector<unsigned> HandedObjects(HWND browser) const {
    std::vector<unsigned> ids;
    for (const auto& call : host.FunctionCalls())
      if (call.browser == browser && call.function == u"SaveCppObject" && call.args.size() == 1 &&
          call.args[0].kind == Kind::Object)
        ids.push_back(call.args[0].object);
    return ids;
  }
  // Hands `object` to the page's SaveCppObject the way the dialog does, and
  // returns the value the page received.
  zhost::PageValue HandOver(IDispatch* object) {
    IDispatch* pDocument = zplat::NewDocumentObject(Browser());
    IHTMLDocument2* pHtml = nullptr;
    IDispatch* pScript = nullptr;
    EXPECT_EQ(pDocument->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&pHtml)), S_OK);
    EXPECT_EQ(pHtml->get_Script(&pScript), S_OK);
    OLECHAR name[] = u"SaveCppObject";
    LPOLESTR names[] = {name};
    DISPID dispid = 0;
    EXPECT_EQ(pScript->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid), S_OK);
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_DISPATCH;
    // The variant only borrows the pointer: there is no AddRef here and no VariantClear later, so
    // the caller's own reference is unchanged.
    argument.pdispVal = object;
    DISPPARAMS params{&argument, nullptr, 1, 0};
    EXPECT_EQ(pScript->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                              nullptr), S_OK);
    pScript->Release();
    pHtml->Release();
    pDocument->Release();
    // The call just made is the last one recorded, whatever earlier document completions added.
    return host.FunctionCalls().back().args.at(0);
  }
};

TEST_F(ScriptBridgeTest, OnlyTheExactNameJSCallCppIsKnown) {
  struct Case {
    std::u16string name;
    HRESULT hr;
  } cases[] = {{u"JSCallCpp", S_OK}, {u"jscallcpp", E_NOTIMPL}, {u"JSCallCppX", E_NOTIMPL}, {u"JSCall", E_NOTIMPL}};
  for (Case& c : cases) {
    LPOLESTR names[] = {c.name.data()};
    // -7 is a marker: finding it again after a refusal shows that the output was not written.
    DISPID id = -7;
    EXPECT_EQ(Object()->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), c.hr) << zhost::Utf8(c.name);
    EXPECT_EQ(id, c.hr == S_OK ? 123 : -7) << zhost::Utf8(c.name);
  }
  std::u16string a = u"JSCallCpp", b = u"other";
  LPOLESTR two[] = {a.data(), b.data()};
  DISPID ids[2] = {-7, -7};
  // Asking for two names fails as a whole, although the first is known, and leaves even the first
  // id unwritten.
  EXPECT_EQ(Object()->GetIDsOfNames(IID_NULL, two, 2, LOCALE_USER_DEFAULT, ids), E_NOTIMPL);
  EXPECT_EQ(ids[0], -7);
  UINT count = 9;
  EXPECT_EQ(Object()->GetTypeInfoCount(&count), E_NOTIMPL);
  EXPECT_EQ(count, 9u);
}

TEST_F(ScriptBridgeTest, CallsOfTheWrongShapeAreRefusedAndOpenNothing) {
  EXPECT_EQ(Call({Str(u"t")}), E_NOTIMPL);
  EXPECT_EQ(Call({Str(u"t"), Str(u"http://a.test/1"), Str(u"x")}), E_NOTIMPL);
  EXPECT_EQ(Call({Long(5), Str(u"http://a.test/1")}), E_NOTIMPL);
  EXPECT_EQ(Call({Str(u"t"), Long(5)}), E_NOTIMPL);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  // An id other than 123 is refused, here with no arguments at all.
  EXPECT_EQ(Object()->Invoke(124, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), E_NOTIMPL);
  // Null strings and addresses that are not web addresses: accepted, nothing opened.
  EXPECT_EQ(Call({Str(nullptr), Str(u"http://a.test/1")}), S_OK);
  EXPECT_EQ(Call({Str(u"t"), Str(nullptr)}), S_OK);
  // The address with a leading space is there because it is not trimmed into an acceptable one.
  for (const char16_t* address : {u"javascript:alert(1)", u"file:///etc/passwd", u" http://a.test/", u"data:,x", u""})
    EXPECT_EQ(Call({Str(u"t"), Str(address)}), S_OK);
  EXPECT_EQ(Tabs().m_entries.size(), 1u);
}

// The tab is found again by its address, so the second call loads it once more and its new title
// is dropped. The upper-case scheme shows that letter case does not matter there.
TEST_F(ScriptBridgeTest, OneAddressTwiceLeavesOneTabLoadedTwiceWithTheFirstTitle) {
  EXPECT_EQ(Call({Str(u"活动"), Str(u"HTTPS://a.test/event")}), S_OK);
  EXPECT_EQ(Call({Str(u"别的"), Str(u"HTTPS://a.test/event")}), S_OK);
  ASSERT_EQ(Tabs().m_entries.size(), 2u);
  EXPECT_EQ(std::u16string(Tabs().m_entries[1].szTitle), u"活动");
  EXPECT_EQ(Navigations(Tabs().m_entries[1]).size(), 2u);
  EXPECT_EQ(Tabs().m_activeId, Tabs().m_entries[1].nID);
}

TEST_F(ScriptBridgeTest, QueryInterfaceGivesOnlyIDispatchAndCountsNothing) {
  // Starts as a non-null value, so that the check for nullptr proves the refusal cleared it.
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(Object()->QueryInterface(IID_IDispatchEx, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(Object()->QueryInterface(IID_IHTMLDocument2, &p), E_NOINTERFACE);
  EXPECT_EQ(Object()->QueryInterface(IID_IUnknown, &p), S_OK);
  EXPECT_EQ(p, Object());
  for (int i = 0; i < 3; ++i) {
    // The count stays at 1 because the fixture owns the dialog through dlg; a Release that deleted
    // it would leave dlg dangling.
    EXPECT_EQ(Object()->AddRef(), 1u);
    EXPECT_EQ(Object()->Release(), 1u);
  }
}

TEST_F(ScriptBridgeTest, EveryCompletedDocumentOfATrustedPageReceivesTheObject) {
  host.SetPageFunctions({u"SaveCppObject"});
  host.CompleteDocument(Browser(), true);
  host.CompleteDocument(Browser(), false, kPortal + u"/frame.html");  // a sub-frame: the top document again
  std::vector<unsigned> handed = HandedObjects(Browser());
  ASSERT_EQ(handed.size(), 2u);
  // Handing over the same object again gives the page the same id, not a second one.
  EXPECT_EQ(handed[0], handed[1]);

  // The page calls back: a tab opens.
  host.PageCall(Browser(), kGame, handed[0], u"JSCallCpp", {Text(u"活动"), Text(kPortal + u"/events/a.html")});
  ASSERT_EQ(Tabs().m_entries.size(), 2u);
  EXPECT_EQ(std::u16string(Tabs().m_entries[1].szTitle), u"活动");
  // Wrong shapes coming from the page open nothing.
  host.PageCall(Browser(), kGame, handed[0], u"JSCallCpp", {Text(u"x")});
  host.PageCall(Browser(), kGame, handed[0], u"JSCallCpp", {Text(u"x"), Number(3)});
  host.PageCall(Browser(), kGame, handed[0], u"OpenAnything", {Text(u"x"), Text(kPortal + u"/b")});
  // 99 is an id that was never handed out.
  host.PageCall(Browser(), kGame, 99, u"JSCallCpp", {Text(u"x"), Text(kPortal + u"/c")});
  EXPECT_EQ(Tabs().m_entries.size(), 2u);
}

TEST_F(ScriptBridgeTest, TheHandedObjectDescribesExactlyTheDialogsMethods) {
  host.SetPageFunctions({u"SaveCppObject"});
  host.CompleteDocument(Browser(), true);
  host.CompleteDocument(Browser(), false, kPortal + u"/frame.html");
  size_t handed = 0;
  for (const auto& call : host.FunctionCalls()) {
    ASSERT_EQ(call.args.size(), 1u);
    ASSERT_EQ(call.args[0].kind, Kind::Object);
    EXPECT_EQ(Describe(call.args[0].methods), "JSCallCpp(string, string)");
    ++handed;
  }
  EXPECT_EQ(handed, 2u);
}

TEST_F(ScriptBridgeTest, ObjectsReachPagesWithTheirRegisteredMethodsOnly) {
  host.SetPageFunctions({u"SaveCppObject"});
  host.CompleteDocument(Browser(), true);
  auto* pObject = new CBareObject;
  EXPECT_EQ(HandOver(pObject).methods, nullptr);  // no table: nothing to call

  // Only methods whose every argument a page value can become are offered:
  // numbers arrive as VT_R8, never VT_I4, and nothing arrives by reference.
  static const AFX_SCRIPT_METHOD methods[] = {
    {u"Count", 1, VTS_I4}, {u"Stop", 2, ""}, {u"Say", 3, VTS_BSTR VTS_R8 VTS_BOOL}, {u"Keep", 4, VTS_PVARIANT},
    {u"Give", 5, VTS_DISPATCH}, {nullptr, 0, nullptr}};
  AfxRegisterScriptMethods(pObject, methods);
  EXPECT_EQ(Describe(HandOver(pObject).methods), "Stop() Say(string, number, boolean)");
  // The table is tied to the object's address, so it is revoked while the object is still alive.
  AfxRevokeScriptMethods(pObject);
  EXPECT_EQ(HandOver(pObject).methods, nullptr);
  // The dialog's own table is untouched by other objects' tables.
  EXPECT_EQ(Describe(HandOver(Object()).methods), "JSCallCpp(string, string)");
  pObject->Release();  // the page keeps its reference until the browser goes
}

TEST_F(ScriptBridgeTest, PagesWithoutTheFunctionOrFromElsewhereReceiveNothing) {
  host.SetPageFunctions({});
  host.CompleteDocument(Browser(), true);
  EXPECT_TRUE(host.FunctionCalls().empty());

  host.SetPageFunctions({u"SaveCppObject"});
  // The addresses differ from the portal in host, port or scheme. One begins like a numeric host
  // and port and then runs on into a longer host name, which a comparison of leading characters
  // alone would let through.
  for (const char16_t* url : {u"http://evil.test/zimbrel_game.php", u"http://127.0.0.1:8766/x", u"https://127.0.0.1:8765/",
                              u"http://127.0.0.1:8765.evil.test/", u"file:///tmp/page.html",
                              u"http://127.0.0.1:8765\xD800/"})  // a lone surrogate in the port
    host.CompleteDocument(Browser(), true, url);
  EXPECT_TRUE(host.FunctionCalls().empty());
}

TEST_F(ScriptBridgeTest, CallsFromUntrustedDocumentsOrFramesAreRefused) {
  host.SetPageFunctions({u"SaveCppObject"});
  host.CompleteDocument(Browser(), true);
  unsigned object = HandedObjects(Browser()).at(0);
  const std::vector<zhost::PageValue> args = {Text(u"t"), Text(kPortal + u"/x")};
  host.PageCall(Browser(), u"http://evil.test/ad.html", object, u"JSCallCpp", args, false);  // another origin's frame
  EXPECT_EQ(Tabs().m_entries.size(), 1u);
  host.CompleteDocument(Browser(), true, u"http://evil.test/");  // the tab moved on to another site
  host.PageCall(Browser(), u"http://evil.test/", object, u"JSCallCpp", args);
  // Refused because the tab's top document counts as well as the frame address given with the
  // call.
  host.PageCall(Browser(), kGame, object, u"JSCallCpp", args);  // a forged trusted frame address
  EXPECT_EQ(Tabs().m_entries.size(), 1u);
}

TEST_F(ScriptBridgeTest, EventsOfNoTabsBrowserDoNothing) {
  host.SetPageFunctions({u"SaveCppObject"});
  host.CompleteDocument(Browser(), true);
  size_t calls = host.FunctionCalls().size();
  VARIANT url;
  VariantInit(&url);
  VARIANT args[2];
  VariantInit(&args[0]);
  VariantInit(&args[1]);
  // Event arguments also run last to first: args[0] is the address, passed by reference, and
  // args[1], the browser object, stays empty.
  args[0].vt = VT_VARIANT | VT_BYREF;
  args[0].pvarVal = &url;
  DISPPARAMS params{args, nullptr, 2, 0};
  // TRUE means only that the event map took the id; the unchanged call count shows that nothing
  // followed from it.
  EXPECT_TRUE(dlg->OnEvent(31074, DISPID_DOCUMENTCOMPLETE, &params));  // in the map's range, no browser has it
  EXPECT_FALSE(dlg->OnEvent(31075, DISPID_DOCUMENTCOMPLETE, &params));
  EXPECT_EQ(host.FunctionCalls().size(), calls);
}

// Built on HeadlessTest because it needs a CCountingDlg of its own in place of the fixture's
// dialog.
TEST_F(HeadlessTest, EveryReferenceTakenInTheHandOverIsGivenBack) {
  auto counting = std::make_unique<CCountingDlg>();
  ASSERT_TRUE(counting->Create(IDD_MAIN));
  host.Pump();
  host.SetPageFunctions({u"SaveCppObject"});
  HWND browser = counting->m_pTabManager->m_entries[0].pBrowser->m_hWnd;
  // The middle round completes a sub-frame, the other two the top document.
  for (int i = 0; i < 3; ++i) host.CompleteDocument(browser, i != 1);
  // With no function on the page the hand-over stops early, and the references taken up to that
  // point must be returned too.
  host.SetPageFunctions({});
  host.CompleteDocument(browser, true);
  // Without this check, 0 taken and 0 released would pass as balanced.
  EXPECT_GT(counting->adds, 0);
  // Pages hold their reference until their browser goes, so the tallies can match only after the
  // window is destroyed.
  counting->DestroyWindow();
  EXPECT_EQ(counting->adds, counting->releases);
}

TEST_F(ScriptBridgeTest, AFloodOfDistinctAddressesStopsAtFiftyTabs) {
  host.SetPageFunctions({u"SaveCppObject"});
  host.CompleteDocument(Browser(), true);
  unsigned object = HandedObjects(Browser()).at(0);
  for (int i = 0; i < 1000; ++i)
    host.PageCall(Browser(), kGame, object, u"JSCallCpp",
                  {Text(u"t"), Text(kPortal + u"/flood/" + zhost::Utf16(std::to_string(i)))});
  // The first tab counts towards the limit, so addresses 0 to 48 open 49 more and the remaining
  // 951 open nothing.
  EXPECT_EQ(Tabs().m_entries.size(), 50u);
}

TEST_F(ScriptBridgeTest, AnAddressLongerThanTheTabRecordHoldsOpensNothing) {
  host.SetPageFunctions({u"SaveCppObject"});
  host.CompleteDocument(Browser(), true);
  unsigned object = HandedObjects(Browser()).at(0);
  // The record holds 511 units and its terminator.
  struct Case {
    size_t length;
    bool opens;
  } cases[] = {{511, true}, {512, false}, {5000, false}};
  for (const Case& c : cases) {
    std::u16string address = kPortal + u"/long?";
    // Pads the address to exactly c.length units. The length must not be below that of the prefix,
    // or the unsigned subtraction would wrap to a huge count.
    address += std::u16string(c.length - address.size(), u'a');
    // Read afresh for each case because the 511 case adds a tab: the count goes from 1 to 2 and
    // then stays at 2.
    size_t before = Tabs().m_entries.size();
    host.PageCall(Browser(), kGame, object, u"JSCallCpp", {Text(u"长"), Text(address)});
    ASSERT_EQ(Tabs().m_entries.size(), before + (c.opens ? 1 : 0)) << c.length;
    if (c.opens) {
      // The longest accepted address must be stored whole, not cut short.
      EXPECT_EQ(std::u16string(Tabs().m_entries.back().szAddress), address);
    }
  }
}

}  // namespace
