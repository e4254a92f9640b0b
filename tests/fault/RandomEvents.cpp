#include "RandomEvents.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "PortalConfig.h"
#include "UrlOrigin.h"
#include "WinApi.h"
#include "controls/ButtonEx.h"
#include "controls/ExplorerWebeb.h"
#include "controls/StaticEx.h"
#include "host/Text.h"
#include "private/WindowSystem.h"
#include "tabs/TabManager.h"

namespace fault {

namespace {

namespace fs = std::filesystem;
using Kind = zhost::PageValue::Kind;

const std::u16string kPortal = ZIMBREL_PORTAL_BASE;
const std::u16string kClearedText = u"缓存已清除。\n";

std::u16string Num(std::uint64_t n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

std::string Ascii(const std::u16string& s) {
  std::string out;
  for (char16_t c : s.substr(0, 60)) out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
  if (s.size() > 60) out += "...";
  return out;
}

// Only http and https may open from a page, in any letter case.
bool IsWebAddress(const std::u16string& address) {
  size_t colon = address.find(u':');
  if (colon == std::u16string::npos) return false;
  std::u16string scheme;
  for (char16_t c : address.substr(0, colon))
    scheme.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c);
  return scheme == u"http" || scheme == u"https";
}

}  // namespace

RandomSession::RandomSession(zhost::HeadlessDriver& host, std::uint64_t seed) : m_host(host), m_rng(seed) {
  // Weights in parts of ten thousand, roughly.
  m_events = {
      {2200, &RandomSession::MouseMove},     {900, &RandomSession::MouseDown},
      {900, &RandomSession::MouseUp},        {700, &RandomSession::Click},
      {600, &RandomSession::Key},            {100, &RandomSession::FocusPage},
      {700, &RandomSession::Advance},        {150, &RandomSession::MoveWindow},
      {250, &RandomSession::CaptionCommand}, {100, &RandomSession::SurfaceChanged},
      {30, &RandomSession::ScreenChange},    {2, &RandomSession::CloseRequest},
      {200, &RandomSession::Tray},           {450, &RandomSession::Invoke},
      {800, &RandomSession::PageCall},       {400, &RandomSession::CompleteDocument},
      {50, &RandomSession::PageFunctions},   {300, &RandomSession::TabCommand},
      {200, &RandomSession::CloseTab},       {700, &RandomSession::OpenLink},
      {120, &RandomSession::Paint},          {80, &RandomSession::FillCache},
  };
  for (const Weighted& w : m_events) m_totalWeight += w.weight;

  // The trusted origins, as the dialog's layer reads them.
  std::u16string list = ZIMBREL_PORTAL_ORIGINS;
  for (size_t start = 0; start <= list.size();) {
    size_t end = std::min(list.find(u';', start), list.size());
    std::u16string origin = zhost::UrlOrigin(list.substr(start, end - start));
    if (!origin.empty()) m_trustedOrigins.push_back(origin);
    start = end + 1;
  }

  // A cache folder of our own, and a file outside it the walk must never reach.
  std::string pattern = (fs::temp_directory_path() / "zimbrel-fault-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  m_scratch = made != nullptr ? fs::path(made) : fs::temp_directory_path() / "zimbrel-fault";
  m_cache = m_scratch / "cache";
  m_victim = m_scratch / "outside" / "keep.txt";
  fs::create_directories(m_cache);
  fs::create_directories(m_victim.parent_path());
  std::ofstream(m_victim) << "not part of the cache";
  m_host.SetCacheFolder(zhost::ModelPath(m_cache.string()));
  m_host.SetPageFunctions({u"SaveCppObject"});

  m_cost = MeasureTabCost(m_host);
  NewDialog();
}

RandomSession::~RandomSession() {
  if (m_dlg && m_dlg->m_hWnd != nullptr) m_dlg->DestroyWindow();
  m_dlg.reset();
  std::error_code ignored;
  fs::remove_all(m_scratch, ignored);
}

void RandomSession::NewDialog() {
  m_beforeDialog = Now();
  m_dlg = std::make_unique<CZimbrelDlg>();
  m_dlg->Create(IDD_MAIN);
  m_host.Pump();
  const Census now = Now(), tabs = TabShare(*m_dlg, m_cost);
  m_dialogOwn = Census{now.windows - tabs.windows, now.gdi - tabs.gdi};
}

// As the modal loop ends: hidden, destroyed, and the object gone.
std::string RandomSession::RetireDialog() {
  for (const TabEntry& e : m_dlg->m_pTabManager->m_entries) m_goneBrowsers.push_back(e.pBrowser->m_hWnd);
  m_dlg->ShowWindow(SW_HIDE);
  m_dlg->DestroyWindow();
  m_dlg.reset();
  m_host.Pump();
  ++m_stats.dialogsClosed;
  std::ostringstream out;
  const Census now = Now();
  if (now.windows != m_beforeDialog.windows || now.gdi != m_beforeDialog.gdi)
    out << "a closed dialog left " << static_cast<long>(now.windows) - static_cast<long>(m_beforeDialog.windows)
        << " windows and "
        << static_cast<long>(now.gdi) - static_cast<long>(m_beforeDialog.gdi) << " GDI objects";
  else if (!m_host.WebViews().empty())
    out << "a closed dialog left " << m_host.WebViews().size() << " web views";
  else if (!m_host.TrayIcons().empty())
    out << "a closed dialog left its notification-area icon";
  NewDialog();
  return out.str();
}

// One scripted answer always waits for the next message box and menu.
void RandomSession::ArmAnswers() {
  if (m_host.MessageBoxes().size() > m_boxesSeen) m_boxAnswerQueued = false;
  if (m_host.Menus().size() > m_menusSeen) m_menuAnswerQueued = false;
  m_boxesSeen = m_host.MessageBoxes().size();
  m_menusSeen = m_host.Menus().size();
  if (!m_boxAnswerQueued) {
    using zhost::BoxAnswer;
    static const BoxAnswer answers[] = {BoxAnswer::Ok,     BoxAnswer::Cancel, BoxAnswer::Cancel,
                                        BoxAnswer::Cancel, BoxAnswer::Cancel, BoxAnswer::Cancel,
                                        BoxAnswer::Cancel, BoxAnswer::Yes,    BoxAnswer::No};
    m_host.AnswerMessageBox(answers[Pick(std::size(answers))]);
    m_boxAnswerQueued = true;
  }
  if (!m_menuAnswerQueued) {
    // A menu gives back one of its own commands, or 0 when dismissed.
    static const unsigned answers[] = {0, ID_TRAY_SHOW, ID_TRAY_SHOW, 0, ID_TRAY_EXIT};
    unsigned answer = answers[Pick(std::size(answers))];
    if (answer == ID_TRAY_EXIT && !Chance(20)) answer = 0;  // quitting is rare, so dialogs live long
    m_host.AnswerMenu(answer);
    m_menuAnswerQueued = true;
  }
}

std::string RandomSession::Step() {
  ArmAnswers();
  m_fault.clear();
  int roll = static_cast<int>(Pick(static_cast<unsigned>(m_totalWeight)));
  std::ostringstream out;
  for (const Weighted& w : m_events) {
    if (roll < w.weight) {
      (this->*w.run)(out);
      break;
    }
    roll -= w.weight;
  }
  return out.str();
}

std::string RandomSession::Check() {
  if (!m_fault.empty()) return m_fault;
  if (std::string cache = CheckCache(); !cache.empty()) return cache;
  if (m_dlg->HasEnded()) return RetireDialog();
  if (!IsWindow(m_dlg->m_hWnd)) return "the dialog's window is gone without a confirmed close";
  if (std::string pool = PoolFault(*m_dlg); !pool.empty()) return pool;
  const auto& entries = m_dlg->m_pTabManager->m_entries;
  m_stats.mostTabs = std::max(m_stats.mostTabs, entries.size());
  const Census now = Now(), tabs = TabShare(*m_dlg, m_cost);
  std::ostringstream out;
  if (now.windows != m_dialogOwn.windows + tabs.windows) {
    out << now.windows << " windows with " << entries.size() << " tabs, expected "
        << m_dialogOwn.windows + tabs.windows;
    return out.str();
  }
  if (now.gdi != m_dialogOwn.gdi + tabs.gdi) {
    out << now.gdi << " GDI objects with " << entries.size() << " tabs, expected " << m_dialogOwn.gdi + tabs.gdi;
    return out.str();
  }
  if (m_host.WebViews().size() != entries.size()) {
    out << m_host.WebViews().size() << " web views for " << entries.size() << " tabs";
    return out.str();
  }
  if (m_host.TrayIcons().size() != 1) return "the notification-area icon is gone";
  return "";
}

// ---- Random pieces ----

CRect RandomSession::WindowRect() const {
  CRect rc;
  m_dlg->GetWindowRect(&rc);
  return rc;
}

// Places worth pressing: links, caption buttons, tabs, close buttons, edges.
std::vector<CRect> RandomSession::Targets() const {
  const CRect win = WindowRect();
  auto screen = [&](const RECT& r) {
    CRect c(r);
    c.OffsetRect(win.left, win.top);
    return c;
  };
  auto of = [](CWnd* w) {
    CRect r;
    if (w != nullptr) w->GetWindowRect(&r);
    return r;
  };
  std::vector<CRect> t;
  for (const NavLabel& slot : m_dlg->m_navLabels)
    if (slot.pLabel != nullptr) t.push_back(screen(slot.rc));
  t.push_back(screen(m_dlg->m_rcClearCache));
  for (int id : {IDC_MIN, IDC_MAX, IDC_CLOSE, IDC_CLOSE, IDC_GRIP, IDC_LINE1, IDC_VERSION, IDC_BOSSKEY})
    t.push_back(of(m_dlg->GetDlgItem(id)));
  for (const TabEntry& e : m_dlg->m_pTabManager->m_entries) {
    t.push_back(of(e.pTabButton));
    if (e.pCloseButton != nullptr) {
      t.push_back(of(e.pCloseButton));
      t.push_back(of(e.pCloseButton));
      t.push_back(screen(e.rcClose));  // where it was when the tab opened
    }
    if (e.nID == m_dlg->m_pTabManager->m_activeId) t.push_back(of(e.pBrowser));
  }
  t.push_back(CRect(win.right - 3, win.top, win.right, win.bottom));
  t.push_back(CRect(win.left, win.bottom - 3, win.right, win.bottom));
  t.push_back(CRect(win.right - 3, win.bottom - 3, win.right, win.bottom));
  t.push_back(CRect(win.left, win.top, win.right, win.top + 3));
  t.push_back(CRect(win.left, win.top, win.left + 3, win.bottom));
  t.push_back(win);
  return t;
}

CPoint RandomSession::Point() {
  if (Chance(12)) return CPoint(static_cast<int>(Pick(2020)) - 50, static_cast<int>(Pick(1180)) - 50);
  std::vector<CRect> targets = Targets();
  const CRect r = targets[Pick(static_cast<unsigned>(targets.size()))];
  const int w = std::max(1, r.Width()), h = std::max(1, r.Height());
  switch (Pick(10)) {
    case 0: {  // on or just beside the left or right side
      int x = Chance(50) ? r.left - 1 + static_cast<int>(Pick(2)) : r.right - 1 + static_cast<int>(Pick(2));
      return CPoint(x, r.top + static_cast<int>(Pick(h)));
    }
    case 1: {  // on or just beside the top or bottom side
      int y = Chance(50) ? r.top - 1 + static_cast<int>(Pick(2)) : r.bottom - 1 + static_cast<int>(Pick(2));
      return CPoint(r.left + static_cast<int>(Pick(w)), y);
    }
    case 2:
    case 3:
    case 4: return CPoint(r.left + static_cast<int>(Pick(w)), r.top + static_cast<int>(Pick(h)));
    default: return CPoint(r.left + w / 2, r.top + h / 2);
  }
}

std::u16string RandomSession::Address() {
  static const char16_t* const fixed[] = {
      u"http://127.0.0.1:8765/zimbrel_game.php", u"http://127.0.0.1:8765/zimbrel.php", u"HTTP://a.test/x",
      u"https://a.test/event", u"javascript:alert(1)", u"file:///etc/passwd", u" http://a.test/", u"data:,x",
      u"", u"http:", u"ftp://a.test/", u"http://127.0.0.1:8765@evil.test/", u"\u6D3B\u52A8"};
  switch (Pick(6)) {
    case 0:
    case 1: return fixed[Pick(std::size(fixed))];
    case 2: return kPortal + u"/events/" + Num(Pick(40));  // a small pool, so addresses repeat
    case 3: return u"https://a.test/" + std::u16string(Pick(700), u'a');
    case 4: {
      std::u16string s = Chance(50) ? u"http://" : u"";
      for (unsigned i = Pick(20); i > 0; --i) s.push_back(static_cast<char16_t>(1 + Pick(0xFFFE)));
      return s;
    }
    default: return kPortal + u"/page/" + Num(m_rng() % 100000);
  }
}

std::u16string RandomSession::Title() {
  switch (Pick(4)) {
    case 0: return u"";
    case 1: return std::u16string(Pick(80), u'\u9898');
    case 2: return u"\u6D3B\u52A8";
    default: {
      std::u16string s;
      for (unsigned i = Pick(10); i > 0; --i) s.push_back(static_cast<char16_t>(1 + Pick(0xFFFE)));
      return s;
    }
  }
}

// A tab's browser, now and then one of a tab or dialog long gone.
HWND RandomSession::Browser() {
  const auto& entries = m_dlg->m_pTabManager->m_entries;
  if ((entries.empty() || Chance(5)) && !m_goneBrowsers.empty())
    return m_goneBrowsers[Pick(static_cast<unsigned>(m_goneBrowsers.size()))];
  if (entries.empty()) return nullptr;
  return entries[Pick(static_cast<unsigned>(entries.size()))].pBrowser->m_hWnd;
}

zhost::PageValue RandomSession::Value() {
  zhost::PageValue v;
  switch (Pick(8)) {
    case 0: break;
    case 1: v.kind = Kind::Null; break;
    case 2: v.kind = Kind::Boolean; v.boolean = Chance(50); break;
    case 3: v.kind = Kind::Number; v.number = static_cast<double>(static_cast<std::int64_t>(m_rng())) / 7; break;
    case 4: v.kind = Kind::Object; v.object = Pick(4); break;
    case 5: v.kind = Kind::String; v.text = Title(); break;
    default: v.kind = Kind::String; v.text = Address(); break;
  }
  return v;
}

// ---- Oracles ----

bool RandomSession::Trusted(const std::u16string& url) const {
  std::u16string origin = zhost::UrlOrigin(url);
  return !origin.empty() &&
         std::find(m_trustedOrigins.begin(), m_trustedOrigins.end(), origin) != m_trustedOrigins.end();
}

RandomSession::TabsSeen RandomSession::SeeTabs() const {
  TabsSeen seen;
  for (const TabEntry& e : m_dlg->m_pTabManager->m_entries) {
    const zhost::WebViewState* view = m_host.WebViewOf(e.pBrowser->m_hWnd);
    seen.tabs.emplace_back(e.nID, view != nullptr ? view->navigations.size() : 0);
  }
  seen.active = m_dlg->m_pTabManager->m_activeId;
  return seen;
}

void RandomSession::CheckNewTabsAreWebAddresses(const TabsSeen& before, const char* by) {
  for (const TabEntry& e : m_dlg->m_pTabManager->m_entries) {
    bool isNew = std::none_of(before.tabs.begin(), before.tabs.end(), [&](const auto& t) { return t.first == e.nID; });
    if (!isNew) continue;
    ++m_stats.tabsOpenedByPages;
    if (!IsWebAddress(e.szAddress)) m_fault = std::string(by) + " opened the address " + Ascii(e.szAddress);
  }
}

// After a clear was reported done, only folders are left in the cache, and
// nothing outside it was touched.
std::string RandomSession::CheckCache() {
  std::error_code ec;
  if (!fs::exists(m_victim, ec)) return "the cache walk deleted a file outside the cache folder";
  if (m_host.MessageBoxes().size() == m_boxesSeen) return "";
  bool cleared = false;
  for (size_t i = m_boxesSeen; i < m_host.MessageBoxes().size(); ++i)
    cleared = cleared || m_host.MessageBoxes()[i].text == kClearedText;
  if (!cleared) return "";
  ++m_stats.cacheClears;
  for (auto it = fs::recursive_directory_iterator(m_cache, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_symlink(ec) && it->is_directory(ec)) continue;
    return "the cleared cache still holds " + it->path().filename().string();
  }
  return "";
}

// ---- Events ----

void RandomSession::MouseMove(std::ostream& out) {
  CPoint p = Point();
  out << "mouse move (" << p.x << ", " << p.y << ")" << (m_host.Dragging() ? " dragging" : "");
  m_host.MouseMove(p.x, p.y);
}

void RandomSession::MouseDown(std::ostream& out) {
  CPoint p = Point();
  out << "mouse down (" << p.x << ", " << p.y << ")";
  size_t tabs = m_dlg->m_pTabManager->m_entries.size();
  m_host.MouseDown(p.x, p.y);
  if (m_dlg->m_pTabManager->m_entries.size() < tabs) ++m_stats.closePresses;
}

void RandomSession::MouseUp(std::ostream& out) {
  CPoint p = Chance(50) ? Point() : CPoint(m_host.CursorPos());
  out << "mouse up (" << p.x << ", " << p.y << ")";
  m_host.MouseUp(p.x, p.y);
}

void RandomSession::Click(std::ostream& out) {
  CPoint p = Point();
  out << "click (" << p.x << ", " << p.y << ")";
  size_t tabs = m_dlg->m_pTabManager->m_entries.size();
  m_host.Click(p.x, p.y);
  if (m_dlg->m_pTabManager->m_entries.size() < tabs) ++m_stats.closePresses;
}

void RandomSession::Key(std::ostream& out) {
  static const unsigned keys[] = {VK_RETURN, VK_ESCAPE, VK_ESCAPE, 'A', 'Q', 'Z', ' ', 0x09, 0x73};
  unsigned vk = keys[Pick(std::size(keys))];
  bool down = Chance(70), repeat = down && Chance(20);
  out << (down ? "key down " : "key up ") << vk << (repeat ? " repeat" : "");
  if (down)
    m_host.KeyDown(vk, repeat);
  else
    m_host.KeyUp(vk);
}

void RandomSession::FocusPage(std::ostream& out) {
  HWND browser = Browser();
  out << "page takes the focus " << browser;
  m_host.FocusPage(browser);
}

void RandomSession::Advance(std::ostream& out) {
  static const int steps[] = {1, 50, 199, 200, 201, 400, 1000};
  int ms = Chance(80) ? steps[Pick(std::size(steps))] : static_cast<int>(Pick(3000));
  out << "advance " << ms << " ms";
  m_host.Advance(ms);
}

void RandomSession::MoveWindow(std::ostream& out) {
  static const int sizes[] = {0, 1, 10, 120, 300, 568};
  int x = static_cast<int>(Pick(2100)) - 200, y = static_cast<int>(Pick(1300)) - 200;
  int w = Chance(30) ? sizes[Pick(std::size(sizes))] : static_cast<int>(Pick(2000));
  int h = Chance(30) ? sizes[Pick(std::size(sizes))] : static_cast<int>(Pick(1200));
  out << "move window to (" << x << ", " << y << ") size " << w << " x " << h;
  m_dlg->MoveWindow(x, y, w, h);
  m_host.Pump();
}

void RandomSession::CaptionCommand(std::ostream& out) {
  const unsigned roll = Pick(12);
  if (roll < 4) {
    out << "maximize/restore command";
    m_dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAX, BN_CLICKED), 0);
  } else if (roll < 6) {
    out << "minimize command";
    m_dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MIN, BN_CLICKED), 0);
  } else if (roll < 7) {
    out << "close command";
    m_dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CLOSE, BN_CLICKED), 0);
  } else if (roll < 9) {
    static const WPARAM commands[] = {SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE, 0xF012, 0x0010};
    WPARAM command = commands[Pick(std::size(commands))];
    out << "system command " << command;
    m_dlg->SendMessage(WM_SYSCOMMAND, command, 0);
  } else {
    static const int shows[] = {SW_SHOW, SW_HIDE, SW_SHOWNORMAL, SW_RESTORE};
    int show = shows[Pick(std::size(shows))];
    out << "show window " << show;
    m_dlg->ShowWindow(show);
  }
  m_host.Pump();
}

// The window manager moved, sized or changed the state of the surface.
void RandomSession::SurfaceChanged(std::ostream& out) {
  using zhost::SurfaceChange;
  static const SurfaceChange changes[] = {SurfaceChange::Placed, SurfaceChange::Placed, SurfaceChange::Minimized,
                                          SurfaceChange::Restored};
  CRect rc = WindowRect();
  rc.OffsetRect(static_cast<int>(Pick(201)) - 100, static_cast<int>(Pick(201)) - 100);
  if (Chance(50)) rc.right = rc.left + static_cast<int>(Pick(1900));
  SurfaceChange change = changes[Pick(std::size(changes))];
  out << "surface changed to (" << rc.left << ", " << rc.top << ", " << rc.right << ", " << rc.bottom << ") change "
      << static_cast<int>(change);
  m_host.ChangeSurface(m_dlg->m_hWnd, rc, change);
  m_host.Pump();
}

void RandomSession::ScreenChange(std::ostream& out) {
  struct Screen {
    RECT screen, work;
  } screens[] = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
                 {{0, 0, 1920, 1080}, {0, 40, 1920, 1080}},
                 {{0, 0, 1280, 720}, {60, 0, 1280, 720}}};
  const Screen& s = screens[Pick(std::size(screens))];
  out << "screen " << s.screen.right << " x " << s.screen.bottom << ", work area top " << s.work.top;
  m_host.SetScreen(s.screen, s.work);
}

void RandomSession::CloseRequest(std::ostream& out) {
  out << "window manager asks to close";
  zplat::WindowSystem::Get().OnCloseRequest(m_dlg->m_hWnd);
  m_host.Pump();
}

void RandomSession::Tray(std::ostream& out) {
  static const zhost::TrayEvent events[] = {zhost::TrayEvent::LeftDown,   zhost::TrayEvent::LeftUp,
                                            zhost::TrayEvent::LeftDouble, zhost::TrayEvent::RightDown,
                                            zhost::TrayEvent::RightDown,  zhost::TrayEvent::RightUp,
                                            zhost::TrayEvent::Move};
  zhost::TrayEvent event = events[Pick(std::size(events))];
  out << "tray event " << static_cast<int>(event);
  m_host.TrayEvent(event);
}

// A direct call of the automation object: well-formed or not.
void RandomSession::Invoke(std::ostream& out) {
  IDispatch* object = static_cast<IDispatch*>(m_dlg.get());
  if (Chance(25)) {
    static const char16_t* const names[] = {u"JSCallCpp", u"jscallcpp", u"JSCallCppX", u"", u"SaveCppObject"};
    std::u16string name = names[Pick(std::size(names))];
    LPOLESTR list[] = {name.data(), name.data()};
    DISPID id = -7;
    UINT count = Pick(3);
    HRESULT hr = object->GetIDsOfNames(IID_NULL, Chance(90) ? list : nullptr, count, LOCALE_USER_DEFAULT, &id);
    out << "GetIDsOfNames " << Ascii(name) << " x" << count << " -> " << hr;
    if (SUCCEEDED(hr) && (name != u"JSCallCpp" || count != 1)) m_fault = "GetIDsOfNames knew a name it should not";
    return;
  }
  const bool wellFormed = Chance(50);
  const UINT count = wellFormed ? 2 : Pick(4);
  std::vector<VARIANT> args(count);
  for (VARIANT& v : args) {
    VariantInit(&v);
    switch (wellFormed ? 0 : Pick(6)) {
      case 0:
      case 1: {
        v.vt = VT_BSTR;
        std::u16string text = Chance(50) ? Address() : Title();
        v.bstrVal = Chance(95) ? SysAllocString(text.c_str()) : nullptr;
        break;
      }
      case 2: v.vt = VT_I4; v.lVal = static_cast<LONG>(m_rng()); break;
      case 3: v.vt = VT_R8; v.dblVal = 1.5; break;
      case 4: v.vt = VT_NULL; break;
      default: v.vt = VT_DISPATCH; v.pdispVal = nullptr; break;
    }
  }
  if (wellFormed) {  // title last-first, then the address
    VariantClear(&args[0]);
    args[0].vt = VT_BSTR;
    args[0].bstrVal = SysAllocString(Address().c_str());
  }
  const DISPID id = Chance(90) ? 123 : static_cast<DISPID>(Pick(300));
  DISPPARAMS params{args.empty() ? nullptr : args.data(), nullptr, count, 0};
  const bool shapeOk = id == 123 && count == 2 && args[0].vt == VT_BSTR && args[1].vt == VT_BSTR;
  const TabsSeen before = SeeTabs();
  HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, Chance(97) ? &params : nullptr,
                              nullptr, nullptr, nullptr);
  out << "Invoke " << id << " with " << count << " arguments";
  if (count == 2 && args[0].vt == VT_BSTR && args[0].bstrVal != nullptr) out << ", address " << Ascii(args[0].bstrVal);
  out << " -> " << hr;
  for (VARIANT& v : args) VariantClear(&v);
  m_host.Pump();
  if (!shapeOk && !(SeeTabs() == before)) m_fault = "a call of the wrong shape changed the tabs";
  CheckNewTabsAreWebAddresses(before, "an automation call");
}

void RandomSession::PageCall(std::ostream& out) {
  HWND browser = Browser();
  static const char16_t* const frames[] = {
      u"http://127.0.0.1:8765/zimbrel_game.php", u"http://127.0.0.1:8765/frame.html", u"http://evil.test/ad.html", u"",
      u"http://127.0.0.1:8766/", u"HTTP://127.0.0.1:8765/x"};
  std::u16string frame = Chance(90) ? frames[Pick(std::size(frames))] : Address();
  unsigned object = Chance(85) ? 1 : Pick(5);
  static const char16_t* const methods[] = {u"JSCallCpp", u"JSCallCpp", u"JSCallCpp", u"jscallcpp", u"", u"Other"};
  std::u16string method = methods[Pick(std::size(methods))];
  std::vector<zhost::PageValue> args;
  if (Chance(55)) {
    args = {zhost::PageValue{Kind::String, false, 0, Title(), 0},
            zhost::PageValue{Kind::String, false, 0, Address(), 0}};
  } else {
    for (unsigned i = Pick(4); i > 0; --i) args.push_back(Value());
  }
  const bool trusted = Trusted(frame) && Trusted(m_host.DocumentOf(browser));
  if (!trusted) ++m_stats.untrustedCalls;
  out << "page call " << Ascii(method) << " on object " << object << " from " << Ascii(frame) << " in " << browser
      << " with " << args.size() << " arguments" << (trusted ? "" : " (untrusted)");
  const TabsSeen before = SeeTabs();
  m_host.PageCall(browser, frame, object, method, args, Chance(70));
  if (!trusted && !(SeeTabs() == before)) m_fault = "an untrusted page call changed the tabs";
  CheckNewTabsAreWebAddresses(before, "a page call");
}

void RandomSession::CompleteDocument(std::ostream& out) {
  HWND browser = Browser();
  static const char16_t* const urls[] = {u"", u"", u"http://127.0.0.1:8765/zimbrel_game.php", u"http://evil.test/",
                                         u"http://127.0.0.1:8765.evil.test/", u"file:///tmp/page.html"};
  std::u16string url = urls[Pick(std::size(urls))];
  bool top = Chance(70);
  out << "document complete in " << browser << (top ? " top " : " frame ") << Ascii(url);
  const size_t calls = m_host.FunctionCalls().size();
  m_host.CompleteDocument(browser, top, url);
  if (m_host.FunctionCalls().size() > calls && !Trusted(m_host.DocumentOf(browser)))
    m_fault = "the automation object went to an untrusted document";
}

void RandomSession::PageFunctions(std::ostream& out) {
  switch (Pick(3)) {
    case 0: out << "pages define nothing"; m_host.SetPageFunctions({}); break;
    case 1: out << "pages define SaveCppObject"; m_host.SetPageFunctions({u"SaveCppObject"}); break;
    default: out << "pages define other functions"; m_host.SetPageFunctions({u"saveCppObject", u"x"}); break;
  }
}

// A tab button's click command, for a tab that exists.
void RandomSession::TabCommand(std::ostream& out) {
  const auto& entries = m_dlg->m_pTabManager->m_entries;
  if (entries.empty()) {
    out << "activate nothing";
    m_dlg->m_pTabManager->ActivateTab(0);
    return;
  }
  int id = entries[Pick(static_cast<unsigned>(entries.size()))].nID;
  out << "tab command " << id;
  m_dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  m_host.Pump();
}

void RandomSession::CloseTab(std::ostream& out) {
  const auto& entries = m_dlg->m_pTabManager->m_entries;
  int id = !entries.empty() && Chance(80) ? entries[Pick(static_cast<unsigned>(entries.size()))].nID
                                          : TAB_ID_FIRST - 4 + static_cast<int>(Pick(TAB_ID_COUNT + 8));
  out << "CloseTab " << id;
  m_dlg->m_pTabManager->CloseTab(id);
  m_host.Pump();
}

void RandomSession::OpenLink(std::ostream& out) {
  static const int modes[] = {OPEN_IN_TAB, OPEN_IN_TAB, OPEN_IN_TAB, OPEN_EXTERNAL, 2, -1};
  int mode = modes[Pick(std::size(modes))];
  std::u16string title = Title(), address = Address();
  bool none = Chance(3);
  out << "OpenLink mode " << mode << " " << (none ? "(no address)" : Ascii(address));
  ::OpenLink(title.c_str(), m_dlg->m_pTabManager, mode, none ? nullptr : address.c_str());
  m_host.Pump();
}

void RandomSession::Paint(std::ostream& out) {
  CRect rc = WindowRect();
  out << "paint " << rc.Width() << " x " << rc.Height();
  m_host.Render(m_dlg->m_hWnd);
}

// New files, folders, odd names and links in the cache; a link to the file
// outside, which the walk must delete as a link and never follow.
void RandomSession::FillCache(std::ostream& out) {
  std::error_code ec;
  fs::path folder = m_cache;
  if (Chance(50)) {
    folder /= "d" + std::to_string(Pick(3));
    if (Chance(40)) folder /= "sub";
    fs::create_directories(folder, ec);
  }
  static const char* const names[] = {"entry", "a\\b", "\xff\xfe", "\xe6\xb8\xb8\xe6\x88\x8f", ".hidden", "x y"};
  std::string name = std::string(names[Pick(std::size(names))]) + std::to_string(++m_cacheSerial);
  fs::path path = folder / name;
  switch (Pick(4)) {
    case 0:
      fs::create_symlink(m_victim, path, ec);
      out << "cache gets a link to the outside file";
      break;
    case 1:
      fs::create_directory_symlink(m_victim.parent_path(), path, ec);
      out << "cache gets a link to an outside folder";
      break;
    default:
      std::ofstream(path) << "cached";
      out << "cache gets a file";
      break;
  }
}

}  // namespace fault
