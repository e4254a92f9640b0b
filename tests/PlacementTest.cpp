// The desktop window's placement rules on X11 and Wayland, and the rule for
// stranded windows, against a recording window system: each case drives the
// placement through requests and events and reads what it did and told.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Placement.h"
#include "StrandedWindows.h"

namespace {

using zhost::Placement;
using zhost::Point;
using zhost::Rect;
using zhost::SurfaceChange;
using zhost::SurfaceState;
using zhost::WindowSystem;

// Writes the four edges, not a size: Rect{100, 100, 900, 700} reads "100,100,900,700" here, while
// a resize to it is logged as "800x600".
std::string Text(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// A window system that does what it is asked at once and writes it down.
class Rig : public zhost::PlacementActions {
 public:
  // The three callbacks read and write the rig's fields at the time of the call, so a case can
  // change trayShown between two steps. The flags are declared before stranded, and stranded
  // before placement, so both outlive the placement, whose end can still withdraw the offer.
  explicit Rig(WindowSystem ws, bool taskbarEntry = true)
      : system(ws),
        stranded({[this] { return trayShown; }, [this] { return desktopMinimizes; },
                  [this](bool on) { offered = on; }}),
        placement(Placement::Make(ws, *this, stranded, Rect{100, 100, 900, 700}, taskbarEntry)) {}
  virtual ~Rig() = default;

  // What it did and what the layer was told since the last Mark.
  std::vector<std::string> did, told;
  // Map, Unmap, Maximize and Unmaximize set the first two flags, and the placement reads them back
  // through Mapped and Maximized. A case sets heldByPage by hand; settling stands for a running
  // timer.
  bool mapped = false, maximized = false, heldByPage = false, settling = false;
  // By default there is a notification area and the desktop can minimize, so a case about stranded
  // windows has to switch these off itself.
  bool trayShown = true, desktopMinimizes = true, offered = false;
  // The state the layer last asked for: it answers what it is told as the
  // layer does, showing its window minimized or restored.
  SurfaceState layer = SurfaceState::Hidden;
  const WindowSystem system;
  zhost::StrandedWindows stranded;
  std::unique_ptr<Placement> placement;

  // Forgets the log but not the state: mapped, settling, layer and the placement itself carry on
  // as they were.
  void Mark() { did.clear(), told.clear(); }
  // The window system answers a request with a configure of that place.
  void ConfigureAsAsked(const Rect& r) { placement->Configured(r); }

  void Move(Point p) override { did.push_back("move " + std::to_string(p.x) + "," + std::to_string(p.y)); }
  void Resize(int w, int h) override { did.push_back("resize " + std::to_string(w) + "x" + std::to_string(h)); }
  void ResizeNow(int w, int h) override { did.push_back("resize-now " + std::to_string(w) + "x" + std::to_string(h)); }
  void Map() override { did.push_back("map"), mapped = true; }
  void Unmap() override { did.push_back("unmap"), mapped = false; }
  void Present() override { did.push_back("present"); }
  void Iconify() override { did.push_back("iconify"); }
  void Deiconify() override { did.push_back("deiconify"); }
  void Maximize() override { did.push_back("maximize"), maximized = true; }
  void Unmaximize() override { did.push_back("unmaximize"), maximized = false; }
  void AwaitFirstFrame() override { did.push_back("await-frame"); }
  // Starting the timer while it already runs adds no line, so one "settle" in a case's list can
  // stand for several calls.
  void Settle(unsigned ms) override {
    EXPECT_EQ(ms, Placement::kSettleMs);
    if (!settling) did.push_back("settle");
    settling = true;
  }
  // Stopping a timer that is not running leaves no line, so "stop-settle" in a list proves that
  // one was pending.
  void StopSettle() override {
    if (settling) did.push_back("stop-settle");
    settling = false;
  }
  void SetStartupId(const std::string& id) override { did.push_back("startup-id " + id); }
  bool HeldByPage() const override { return heldByPage; }
  void EndPageHold() override {
    // As the surface does: the page leaves, the window goes back to the layer's place.
    if (!heldByPage) return;
    // Cleared before the placement is told, so a nested call returns at the check above and
    // "end-page" is logged once.
    heldByPage = false;
    did.push_back("end-page");
    placement->PageLeft();
  }
  bool Mapped() const override { return mapped; }
  bool Maximized() const override { return maximized; }
  // Called by the placement in the middle of its own work, and it may call straight back into
  // Show. An event from the user therefore leaves a line in told and, through this answer, the
  // layer's own requests in did.
  void Changed(const Rect& r, SurfaceChange change) override {
    const char* what = change == SurfaceChange::Placed ? "placed " : change == SurfaceChange::Minimized
                                                                         ? "minimized "
                                                                         : "restored ";
    told.push_back(what + Text(r));
    // A window the layer has hidden stays hidden on such news, and one already minimized is not
    // asked for a second time.
    if (change == SurfaceChange::Minimized && layer != SurfaceState::Hidden && layer != SurfaceState::Minimized)
      Show(SurfaceState::Minimized);
    // Hidden counts here too: that is how a second start gets a withdrawn window shown again.
    if (change == SurfaceChange::Restored && (layer == SurfaceState::Minimized || layer == SurfaceState::Hidden))
      Show(SurfaceState::Normal);
  }
  void Show(SurfaceState state) {
    // Set before the placement is called, so a Changed arriving during that call is judged against
    // the new state.
    layer = state;
    placement->Show(state);
  }
  void SetWorkArea(const Rect& r) override { did.push_back("work-area " + Text(r)); }

  // The settle timer runs out.
  void Settled() {
    ASSERT_TRUE(settling);
    // Cleared first, as a timer that has fired is no longer running; if the placement starts it
    // anew from Settled, that is logged as a fresh "settle".
    settling = false;
    placement->Settled();
  }
  // Shown normal at its first place, and configured there.
  void Shown() {
    // Both systems end up at 800x600, X11 at 100,100 and Wayland at 0,0. The timer is run out only
    // if it was started, because Settled fails the test otherwise. The final Mark lets a case list
    // just what its own steps cause.
    Show(SurfaceState::Normal);
    placement->Configured(system == WindowSystem::Wayland ? Rect{0, 0, 800, 600} : Rect{100, 100, 900, 700});
    if (settling) Settled();
    Mark();
  }
};

// After the steps, did and told are compared whole and in order, so an extra action fails a case
// just as a missing one does. Empty lists state that nothing may happen.
struct Case {
  const char* rule;
  WindowSystem system;
  std::function<void(Rig&)> steps;
  std::vector<std::string> did;
  std::vector<std::string> told;
};

constexpr WindowSystem kX11 = WindowSystem::X11;
constexpr WindowSystem kWayland = WindowSystem::Wayland;
// kOther is 800x600 like the first place, so going there changes the position alone. kBigger has
// the same corner but is 1000x700, so it changes both.
const Rect kOther{10, 20, 810, 620};  // elsewhere, same size
const Rect kBigger{10, 20, 1010, 720};
const Rect kWork{0, 0, 1920, 1040};

const Case kCases[] = {
    // ---- X11: the window manager does as asked ----
    {"x11: a hidden window is placed, then mapped and raised", kX11,
     [](Rig& r) { r.Show(SurfaceState::Normal); },
     {"move 100,100", "resize 800x600", "map", "present"}, {}},
    {"x11: a request moves and sizes the window and is not reported back", kX11,
     [](Rig& r) {
       // Place asks for 10,20 and 1010-10 by 720-20, which is 1000x700. The matching configure
       // ends the request early, hence "stop-settle" and nothing told.
       r.Shown();
       r.placement->Place(kBigger);
       r.ConfigureAsAsked(kBigger);
     },
     {"move 10,20", "resize 1000x700", "settle", "stop-settle"}, {}},
    {"x11: the layer's echo of what it was told asks nothing", kX11,
     [](Rig& r) {
       r.Shown();
       r.placement->Place(Rect{100, 100, 900, 700});
     },
     {}, {}},
    {"x11: a half-done request is no news, whatever it showed meanwhile", kX11,
     [](Rig& r) {
       r.Shown();
       r.placement->Place(kBigger);
       // Moved but still 800x600: a step on the way to kBigger, which must not reach the layer as
       // a place of its own.
       r.placement->Configured(Rect{10, 20, 810, 620});
       r.placement->Place(kBigger);  // asked again while in flight: nothing anew
       r.ConfigureAsAsked(kBigger);
     },
     {"move 10,20", "resize 1000x700", "settle", "stop-settle"}, {}},
    {"x11: placed elsewhere than asked, the layer is told once the request settles", kX11,
     [](Rig& r) {
       r.Shown();
       r.placement->Place(kBigger);
       // The size is as asked but the corner is not. This could still be a step on the way, so the
       // layer hears of it from Settled and not from here.
       r.placement->Configured(Rect{0, 0, 1000, 700});
       r.Settled();
     },
     {"move 10,20", "resize 1000x700", "settle"}, {"placed 0,0,1000,700"}},
    {"x11: the user's move is reported", kX11,
     [](Rig& r) {
       r.Shown();
       // No request is in flight, so the change can only have come from outside and is told at
       // once, without a timer.
       r.placement->Configured(kOther);
     },
     {}, {"placed 10,20,810,620"}},
    {"x11 and wayland: a hidden window's configures are not reported", kX11,
     [](Rig& r) { r.placement->Configured(kOther); }, {}, {}},
    {"x11: maximize is the layer's own placement, not the window manager's", kX11,
     [](Rig& r) {
       // No "maximize" may appear in the list: the window is sized by the Place that follows, with
       // an ordinary move and resize to 1920x1040.
       r.Shown();
       r.Show(SurfaceState::Maximized);
       r.placement->Place(kWork);
     },
     {"map", "deiconify", "move 0,0", "resize 1920x1040", "settle"}, {}},
    {"x11: the layer's minimize and restore are the window manager's, not reported back", kX11,
     [](Rig& r) {
       r.Shown();
       r.Show(SurfaceState::Minimized);
       // This confirms what the layer asked for itself, so told stays empty. The same event
       // without a request before it is the user's, as in the next case.
       r.placement->Iconified(true);
       r.Show(SurfaceState::Normal);
       r.placement->Iconified(false);
     },
     {"iconify", "map", "map", "deiconify"}, {}},
    {"x11: the user's minimize and restore are reported", kX11,
     [](Rig& r) {
       r.Shown();
       // The requests in did are the layer's answers, made through Changed; they match those of
       // the case before, and the difference lies in told.
       r.placement->Iconified(true);
       r.placement->Iconified(false);
     },
     {"iconify", "map", "map", "deiconify"}, {"minimized 100,100,900,700", "restored 100,100,900,700"}},
    {"x11: a minimized window hidden is mapped normal when shown again", kX11,
     [](Rig& r) {
       r.Shown();
       r.Show(SurfaceState::Minimized);
       // The "deiconify" after "unmap" clears the minimized state while the window is hidden, so a
       // later map shows it normal.
       r.Show(SurfaceState::Hidden);
       r.placement->Iconified(false);  // the hidden window's news is none of the layer's
     },
     {"iconify", "map", "unmap", "deiconify"}, {}},
    {"x11: focus says nothing of minimizes", kX11,
     [](Rig& r) {
       r.Shown();
       r.Show(SurfaceState::Minimized);
       // The same two calls restore a minimized window on Wayland. Here Iconified brings that
       // news, so focus must not be taken for it.
       r.placement->FocusOut();
       r.placement->FocusIn();
     },
     {"iconify", "map"}, {}},

    // ---- Wayland: the layer's intent on xdg_toplevel ----
    {"wayland: no position is known; the window lies at its own origin", kWayland,
     [](Rig& r) {
       r.Shown();
       // The size is still 800x600 and the offset of 300,200 is dropped, so there is no change to
       // tell.
       r.placement->Configured(Rect{300, 200, 1100, 800});
     },
     {}, {}},
    {"wayland: a move alone is a no-op, and the layer is told where the window stayed", kWayland,
     [](Rig& r) {
       r.Shown();
       // The size is unchanged, so nothing is asked of the compositor, but the layer now believes
       // in 10,20. The timer runs so that it can be corrected to 0,0.
       r.placement->Place(kOther);
       r.Settled();
     },
     {"settle"}, {"placed 0,0,800,600"}},
    {"wayland: a new size is asked for with the place left to the compositor", kWayland,
     [](Rig& r) {
       r.Shown();
       r.placement->Place(kBigger);
       // The size arrived as asked, yet the layer wanted the corner at 10,20, so the request does
       // not end early and the real place is told on settling.
       r.placement->Configured(Rect{0, 0, 1000, 700});
       r.Settled();
     },
     {"resize 1000x700", "settle"}, {"placed 0,0,1000,700"}},
    {"wayland: maximize is the compositor's; its size is the work area and reaches the layer", kWayland,
     [](Rig& r) {
       r.Shown();
       r.Show(SurfaceState::Maximized);
       r.placement->Place(kWork);  // the layer's move to the work area sizes nothing
       // The compositor's 1900x1000 wins over the 1920x1040 the layer placed. It is passed on both
       // as the work area and as the window's place.
       r.placement->Configured(Rect{0, 0, 1900, 1000});
       r.Settled();
     },
     {"maximize", "settle", "work-area 0,0,1900,1000"}, {"placed 0,0,1900,1000"}},
    {"wayland: restore from maximized unmaximizes, then takes the layer's earlier size", kWayland,
     [](Rig& r) {
       r.Shown();
       r.Show(SurfaceState::Maximized);
       r.placement->Configured(Rect{0, 0, 1900, 1000});
       r.Mark();
       r.Show(SurfaceState::Normal);
       r.placement->Configured(Rect{0, 0, 1900, 1000});  // not yet unmaximized
       // Drops what came before, so the lists show just what Place causes: a resize to 900-100 by
       // 700-100, although the last configure still had the maximized size.
       r.Mark();
       r.placement->Place(Rect{100, 100, 900, 700});
     },
     {"resize 800x600", "settle"}, {}},
    {"wayland: a minimized window is restored by mapping it anew at its size", kWayland,
     [](Rig& r) {
       r.Shown();
       r.Show(SurfaceState::Minimized);
       r.Show(SurfaceState::Normal);
       // The wrong size is answered with "resize-now" and not told to the layer; the 800x600 that
       // follows ends the request.
       r.placement->Configured(Rect{0, 0, 640, 480});  // GDK's remembered first size
       r.placement->Configured(Rect{0, 0, 800, 600});
     },
     {"iconify", "map", "unmap", "map", "present", "settle", "resize-now 800x600", "stop-settle"}, {}},
    {"wayland: a hidden window to be minimized is mapped, and minimized after its first frame", kWayland,
     [](Rig& r) {
       r.Show(SurfaceState::Minimized);
       // "iconify" comes from this call; Show by itself got no further than mapping the window and
       // waiting for the frame.
       r.placement->FirstFrame();
     },
     {"map", "settle", "await-frame", "iconify"}, {}},
    {"wayland: a first frame after the layer showed the window again minimizes nothing", kWayland,
     [](Rig& r) {
       r.Show(SurfaceState::Minimized);
       // This must cancel the minimize still waiting for the first frame, or the late frame below
       // would minimize a window the layer wants normal.
       r.Show(SurfaceState::Normal);
       r.Mark();
       r.placement->FirstFrame();
     },
     {}, {}},
    {"wayland: a minimized window that lost the keyboard and has it again was restored by the desktop",
     kWayland,
     [](Rig& r) {
       r.Shown();
       r.Show(SurfaceState::Minimized);
       // The loss must come first: the next case gains the keyboard without it and restores
       // nothing. The rig answers the restore with Show(Normal), which adds no unmap and map
       // because the window is already up.
       r.placement->FocusOut();
       r.placement->FocusIn();
       r.placement->FocusIn();  // once only: it is normal now
       EXPECT_EQ(r.placement->State(), SurfaceState::Normal);  // the layer's restore mapped nothing anew
     },
     {"iconify", "map"}, {"restored 0,0,800,600"}},
    {"wayland: the keyboard kept through a minimize restores nothing", kWayland,
     [](Rig& r) {
       r.Shown();
       r.Show(SurfaceState::Minimized);
       r.placement->FocusIn();
     },
     {"iconify", "map"}, {}},

    // ---- A page over the screen holds the window ----
    {"a page's fullscreen keeps the window: the layer's place waits for its end", kX11,
     [](Rig& r) {
       r.Shown();
       r.heldByPage = true;
       // While the page holds the window this place is just remembered. PageLeft then asks for it,
       // and the screen's 1920x1080 is not told.
       r.placement->Place(kBigger);
       r.placement->Configured(Rect{0, 0, 1920, 1080});  // the screen, not the layer's business
       r.placement->PageLeft();
     },
     {"move 10,20", "resize 1000x700", "settle"}, {}},
    {"a minimize ends a page's fullscreen first", kX11,
     [](Rig& r) {
       r.Shown();
       r.heldByPage = true;
       // Ending the hold runs PageLeft, which asks for the layer's 100,100 and 800x600 again, and
       // all of that comes before "iconify".
       r.Show(SurfaceState::Minimized);
     },
     {"end-page", "move 100,100", "resize 800x600", "settle", "iconify", "map"}, {}},
    {"the window manager's minimize ends a page's fullscreen", kX11,
     [](Rig& r) {
       r.Shown();
       r.heldByPage = true;
       // The page is ended before the layer is told, so the place reported is the layer's
       // 100,100,900,700 and not the screen.
       r.placement->Iconified(true);
     },
     {"end-page", "move 100,100", "resize 800x600", "settle", "iconify", "map"}, {"minimized 100,100,900,700"}},

    // ---- Stranded windows ----
    {"hidden with a notification area: withdrawn", kX11,
     [](Rig& r) {
       r.Shown();
       r.Show(SurfaceState::Hidden);
       EXPECT_FALSE(r.offered);
     },
     {"unmap"}, {}},
    {"hidden with none: minimized where the desktop brings it back, and a second start is offered", kX11,
     [](Rig& r) {
       r.Shown();
       r.trayShown = false;
       r.Show(SurfaceState::Hidden);
       EXPECT_TRUE(r.offered);
       // The placement's state differs from the layer's here: the layer asked for Hidden, and the
       // rig's layer field still says so.
       EXPECT_EQ(r.placement->State(), SurfaceState::Minimized);
     },
     {"iconify", "map"}, {}},
    {"hidden with none where nothing minimizes: withdrawn, a second start its way back", kX11,
     [](Rig& r) {
       r.Shown();
       r.trayShown = false;
       r.desktopMinimizes = false;
       r.Show(SurfaceState::Hidden);
       EXPECT_TRUE(r.offered);
     },
     {"unmap"}, {}},
    {"a window never shown is not stranded", kX11,
     [](Rig& r) {
       r.trayShown = false;
       // Hiding still unmaps, but without an earlier show there is no window to bring back, so no
       // offer is made even with no notification area.
       r.Show(SurfaceState::Hidden);
       EXPECT_FALSE(r.offered);
     },
     {"unmap"}, {}},
    {"the notification area goes: a hidden window is minimized; it comes back: withdrawn again", kWayland,
     [](Rig& r) {
       r.Shown();
       r.Show(SurfaceState::Hidden);
       r.trayShown = false;
       // Changing the flag alone does nothing; this call makes the rule look again. On Wayland the
       // hidden window is mapped and waits for its first frame. The area returns before that
       // frame, so the list has "unmap" and "deiconify" but no "iconify".
       r.stranded.TrayChanged();
       EXPECT_TRUE(r.offered);
       r.trayShown = true;
       r.stranded.TrayChanged();
       EXPECT_FALSE(r.offered);
     },
     {"unmap", "map", "settle", "await-frame", "unmap", "deiconify"}, {}},
    {"a second start brings a stranded window back as the layer knows it", kX11,
     [](Rig& r) {
       r.Shown();
       r.trayShown = false;
       r.desktopMinimizes = false;
       r.Show(SurfaceState::Hidden);
       // The startup id is set before the window is mapped. The layer is then told "restored", and
       // its answer, Show(Normal), places and maps the window as a first show does.
       r.stranded.BringBack("start-7");
       EXPECT_FALSE(r.offered);
     },
     {"unmap", "startup-id start-7", "move 100,100", "resize 800x600", "map", "present", "present"},
     {"restored 100,100,900,700"}},
    {"a second start leaves windows with a way back alone", kX11,
     [](Rig& r) {
       r.Shown();
       r.Show(SurfaceState::Hidden);
       // Nothing is stranded, so not even the startup id is set, and the window stays hidden.
       r.stranded.BringBack("start-8");
     },
     {"unmap"}, {}},
};

// The rule, not the case's bytes, in the test's listing.
void PrintTo(const Case& c, std::ostream* os) { *os << c.rule; }

class PlacementRules : public testing::TestWithParam<Case> {};

TEST_P(PlacementRules, Hold) {
  const Case& c = GetParam();
  // A new rig for each case, so no state passes from one to the next; it has a taskbar entry by
  // default.
  Rig rig(c.system);
  c.steps(rig);
  EXPECT_EQ(rig.did, c.did) << c.rule;
  EXPECT_EQ(rig.told, c.told) << c.rule;
}

// Test names may hold only letters, digits and underscores, which the rules' texts do not keep to,
// so the index is used. Inserting a case renumbers those after it.
INSTANTIATE_TEST_SUITE_P(OnBothWindowSystems, PlacementRules, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) { return "rule" + std::to_string(param.index); });

TEST(StrandedWindows, AWindowOutOfTheTaskbarIsNeverStranded) {
  Rig rig(kX11, false);
  rig.Shown();
  rig.trayShown = false;
  // Goes past the rig's own Show, so its layer field stays Normal; that matters to Changed alone,
  // which is not called here.
  rig.placement->Show(SurfaceState::Hidden);
  EXPECT_FALSE(rig.offered);
  // The desktop could minimize, yet the window is withdrawn: with no taskbar entry there would be
  // nothing to bring it back from.
  EXPECT_EQ(rig.did, std::vector<std::string>{"unmap"});
}

TEST(StrandedWindows, TheOfferEndsWhenTheStrandedWindowGoes) {
  Rig rig(kX11);
  rig.Shown();
  rig.trayShown = false;
  rig.placement->Show(SurfaceState::Hidden);
  ASSERT_TRUE(rig.offered);
  // Destroys the placement while the rule object lives on. The offer must be withdrawn by then, or
  // a second start would be promised a window that no longer exists.
  rig.placement.reset();
  EXPECT_FALSE(rig.offered);
}

}  // namespace
