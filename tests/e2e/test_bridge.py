"""The script bridge on the real program: the game centre gets the launcher's
object; a portal page's JSCallCpp opens a tab, and the same address again
reloads that tab; pages and frames of another origin get no object and their
forged messages open nothing; addresses that are not http or https open
nothing and calls of the wrong shape throw in the page; twenty calls at once
open twenty tabs and the window still answers.

The test serves the portal itself (the demo site, noting every request), so
that its home page, the "首页" link, can lead to the test bench
demo-site/e2e/bench.html. The same site on a second port is the origin the
launcher does not trust. The test pages paint plain colour blocks that the
checks read from screenshots."""

import sys
import time
import urllib.parse

import zimbrel_e2e as e2e
from e2e_pages import BLUE, GREEN, OPENED, ORANGE, RED, LoggedPortal, PageView
from zimbrel_e2e import WHITE, Failure

BRIDGE_ON = (125, 251, 156)  # the dot of the game centre's status pill once the object arrived

# The test pages' backgrounds.
BENCH, FORGER, FRAMES, TEAL, CONTROL = (
    (240, 230, 200), (50, 50, 50), (255, 220, 120), (0, 120, 120), (128, 128, 0))

REFUSAL_CELLS = 11  # 40 x 40 cells the bench paints for its refused calls
BURST = 20
SETTLE = 1.5  # seconds in which a call that should have been refused would show


class BridgeChecks(PageView):
    """The checks, in order: each leaves the tabs as the next one expects.
    Tabs: 0 the game centre, 1 the bench, 2 the opened page, 3 the untrusted
    page, 4 the page with frames, 5 the control page, then the burst."""

    buttons = ("open", "wander", "frames", "refusals", "burst")  # the bench's

    def __init__(self, session, portal, other):
        super().__init__(session)
        self.portal, self.other = portal, other
        self.handler_marks = []  # (where, screenshot, (x, y)): the pages' marks of reachable handlers

    def wait_view(self, *args, **kwargs):
        try:
            return super().wait_view(*args, **kwargs)
        except Failure:
            self.nothing_forbidden()  # the likelier cause, when it is one
            raise

    def on_bench(self, button):
        self.click_tab(1)
        self.wait_view("bench", 1, BENCH)
        self.press(button)

    def nothing_forbidden(self):
        asked = self.portal.forbidden() + self.other.forbidden()
        if asked:
            raise Failure(f"refused or forged calls loaded pages: {asked}")

    # -- the checks --

    def game_centre_and_bench(self):
        e2e.wait_game_centre(self.session, self.win, "game-centre")

        def dot(image):
            return self.region(image, 0, 0, self.win.w, 52).count(BRIDGE_ON, 8)
        try:
            self.session.wait_screen("game-centre-received", lambda image: dot(image) >= 20, timeout=10)
        except Failure:
            raise Failure("the game centre's status shows no launcher object (its dot is not green)") from None
        # The home link opens the bench in a second tab; it gets the object too.
        self.session.click(self.win.x + 125, self.win.y + 25)
        self.tabs = 2
        self.wait_view("bench-opened", 1, BENCH, lambda image: self.mark(image, 10, 10, GREEN))

    def open_and_reload(self):
        self.press("open")
        self.tabs = 3
        self.wait_view("opened", 2, OPENED, self.loads_shown(1))
        self.portal.wait_requests("/e2e/opened.html", 1)
        # The same address again: that tab comes to the front and loads again.
        self.on_bench("open")
        self.portal.wait_requests("/e2e/opened.html", 2)
        self.wait_view("reloaded", 2, OPENED, self.loads_shown(2))

    def refusals(self):
        self.on_bench("refusals")
        cells = (0, 190, 10 + 50 * REFUSAL_CELLS, 40)

        def painted(image):
            return self.squares(image, *cells, GREEN) + self.squares(image, *cells, RED) >= 4 * REFUSAL_CELLS
        shot = self.wait_view("refusals", 1, BENCH, painted, timeout=10)
        bad = self.squares(shot, *cells, RED) // 4
        if bad:
            raise Failure(f"{bad} of the bench's {REFUSAL_CELLS} cells are red: a call of the wrong shape did not "
                          "throw a TypeError, or a well-formed one threw")
        # An allowed call after them from the same page: once it has loaded
        # its page again, the calls before it have been handled.
        self.press("open")
        self.portal.wait_requests("/e2e/opened.html", 3)
        self.wait_view("after-refusals", 2, OPENED, self.loads_shown(3))
        self.nothing_forbidden()

    def untrusted_origin(self):
        self.on_bench("wander")
        self.tabs = 4

        def forged(image):
            # got no object, forging done, inner frame done; then the same two
            # marks of the inner frame, of the portal's origin.
            return all(self.mark(image, x, y, c) for x, y, c in (
                (10, 10, GREEN), (190, 10, BLUE), (300, 10, GREEN), (20, 100, GREEN), (200, 100, BLUE)))
        self.wait_view("untrusted", 3, FORGER, forged)
        self.portal.wait_requests("/e2e/wander.html?", 1)
        self.other.wait_requests("/e2e/forger.html?", 1)
        time.sleep(SETTLE)
        self.nothing_forbidden()
        shot = self.wait_view("untrusted-later", 3, FORGER, forged, timeout=5)
        self.handler_marks += [("the untrusted page", shot, (100, 10)),
                               ("its frame of the portal's origin", shot, (110, 100))]

    def frames(self):
        self.on_bench("frames")
        self.tabs = 5
        handovers = (190, 30, 400, 20)  # the page's row of squares, one per hand-over

        def loaded(image):
            # first hand-over, one after the own frame loaded, the foreign frame's
            # word that it has forged; the page's own frame got no object; the
            # foreign frame got none and forged.
            return all(self.mark(image, x, y, c) for x, y, c in (
                (10, 10, GREEN), (100, 10, GREEN), (300, 90, GREEN), (20, 100, GREEN),
                (20, 200, GREEN), (200, 200, BLUE)))
        shot = self.wait_view("frames", 4, FRAMES, loaded)
        self.handler_marks.append(("a frame of another origin", shot, (110, 200)))
        try:
            # One hand-over for the page's own document and one per frame.
            self.wait_view("frames-handovers", 4, FRAMES, lambda image: self.squares(image, *handovers, BLUE) >= 3,
                           timeout=10)
        except Failure:
            raise Failure(f"the page got {self.squares(shot, *handovers, BLUE)} hand-overs, expected one for "
                          "itself and one per frame") from None
        # An allowed call from the top document after the foreign frame's forgeries.
        self.click_page(300 + 75, 190 + 30)
        self.tabs = 6
        self.portal.wait_requests("/e2e/control.html", 1)
        self.wait_view("control", 5, CONTROL)
        self.nothing_forbidden()

    def handlers_out_of_reach(self):
        if len(self.handler_marks) < 3:
            raise Failure("the pages that look for the handlers were not all reached")
        reached = []
        for where, shot, (x, y) in self.handler_marks:
            if self.mark(shot, x, y, RED):
                reached.append(f"{where} (the handler for calls)")
            elif self.mark(shot, x, y, ORANGE):
                reached.append(f"{where} (the handler for frames' completed documents)")
            elif not self.mark(shot, x, y, GREEN):
                reached.append(f"{where} (its mark is unreadable)")
        if reached:
            raise Failure("the page's own script world reaches a message handler of the launcher: "
                          + "; ".join(reached))

    def burst(self):
        before = self.tabs
        self.on_bench("burst")
        self.tabs += BURST

        def distinct():
            return len(set(self.portal.requests("/e2e/burst.html?")))
        try:
            e2e.wait_until(lambda: distinct() >= BURST, 60, what="the burst's pages")
        except Failure:
            raise Failure(f"{distinct()} of the {BURST} burst pages were asked for") from None
        # The last tab opened is in front, beyond the window's edge.
        self.wait_view("burst", None, TEAL, lambda image: self.squares(image, 0, 0, 620, 40, WHITE) == BURST)
        loads = sorted(self.portal.requests("/e2e/burst.html?"))
        wanted = sorted(f"/e2e/burst.html?n={n}" for n in range(1, BURST + 1))
        if loads != wanted:
            raise Failure(f"the burst asked for {loads}, expected each of n=1..{BURST} once")
        # The first tab, pressed now, comes to the front.
        started = time.monotonic()
        self.click_tab(0)
        self.wait_view("after-burst", 0, None, lambda image: self.background(image, TEAL) < 0.1, timeout=15)
        print(f"first tab in front {time.monotonic() - started:.1f} s after the press", flush=True)
        # The window's last tab is a burst tab of its own: its page shows its number.
        last = self.slots - 1
        if last >= before:
            self.click_tab(last)
            self.wait_view("burst-tab", last, TEAL,
                           lambda image: self.squares(image, 0, 0, 620, 40, WHITE) == last - before + 1)

    def run(self):
        return e2e.run([
            ("the game centre and the bench get the launcher's object", self.game_centre_and_bench),
            ("JSCallCpp opens a tab; the same address again reloads it", self.open_and_reload),
            ("calls of the wrong shape throw in the page, other schemes open nothing", self.refusals),
            ("a page of another origin gets no object and its forged calls open nothing", self.untrusted_origin),
            ("a frame's document brings a hand-over; a frame of another origin opens nothing", self.frames),
            ("pages reach none of the launcher's message handlers", self.handlers_out_of_reach),
            (f"{BURST} calls at once open {BURST} tabs and the window still answers", self.burst),
        ])


def main():
    args = e2e.arguments(__doc__)
    other = LoggedPortal()
    other.start()
    bench = "/e2e/bench.html?other=" + urllib.parse.quote(other.origin, safe="")
    portal = LoggedPortal(urllib.parse.urlsplit(args.portal).port or 80, {"/zimbrel.php": bench})
    try:
        with e2e.Session(args.binary, args.portal, args.out, args.display, portal=portal) as session:
            code = BridgeChecks(session, portal, other).run()
            with open(session.out / "requests.log", "w") as log:
                log.writelines(f"{address}\n" for address in portal.addresses() + other.addresses())
            if code != 0:
                print(session.log()[-4000:], file=sys.stderr)
            return code
    finally:
        other.stop()


if __name__ == "__main__":
    sys.exit(main())
