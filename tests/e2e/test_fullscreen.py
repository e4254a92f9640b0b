"""Fullscreen games on the real program: a page's request lays its view over
the whole screen (no tab strip, no caption, no other window part), and every
way out gives back the layout from before, at the same place and size and
maximized or not: the page's own exit, the boss key (Escape hides the window
and Escape again shows it), and another tab coming to the front. The page is
told each time: it leaves its fullscreen state too. A request from a tab out
of sight is refused.

A hidden window gets no keys: the notification-area icon's Activate (through
test_tray's watcher on a session bus of the test's own) is the way back from
the boss key, and it shows the window in its normal size, so the boss key's
round trip runs from a window that is not maximized.

The test serves the portal itself: its home page, the "首页" link, is the
bridge test bench, whose "open" button opens the fullscreen game page
demo-site/e2e/fullscreen.html. Without a window manager GDK stands in for
one; the round trips run again under openbox (when installed), there also
from a maximized window."""

import sys
import time
import urllib.parse

import zimbrel_e2e as e2e
from e2e_pages import BLUE, GREEN, OPENED, ORANGE, LoggedPortal, PageView
from test_tray import ITEM_PATH, SessionBus, Watcher
from zimbrel_e2e import WHITE, Failure, Window

BENCH = (240, 230, 200)   # the bench page's background
GAME_PAGE = (42, 20, 70)  # the fullscreen page's background
TEAL = (0, 200, 200)      # its game's canvas, in the page
MAGENTA = (255, 0, 170)   # its game's canvas, fullscreen
GREY = (128, 128, 0x80)   # a mark not set
GAME = (10, 200, 320, 200)  # the game's element on the page (x, y, w, h)
MARKS = 70  # the page's top rows of marks and squares, which count what the page saw
MOVE = (120, 90)  # how far the window is dragged from where it starts
SETTLE = 2.5  # seconds in which a refused request (made a second after its press) would show


class FullscreenChecks(PageView):
    """Tabs: 0 the game centre, 1 the bench, 2 the game page, then the pages
    its "away" button opens."""

    buttons = ("enter", "later")  # the game page's row; the bench's "open" is its first too

    def __init__(self, session, watcher):
        super().__init__(session)
        self.watcher = watcher
        self.maximized = False
        self.entered = self.left = 0  # the page's squares, as they should be
        self.before = None  # (window rectangle, screenshot) of the normal layout

    # -- what the screen shows --

    def covered(self, image):
        """The screen is the game's canvas all over: its corners, edges and a grid inside."""
        w, h = image.width, image.height
        points = [(x, y) for x in (0, w // 2, w - 1) for y in (0, h // 2, h - 1)]
        points += [(x, y) for x in range(7, w, 64) for y in range(7, h, 64)
                   if not (y >= 290 and y < 370 and x < 350)]  # the game's own buttons
        return all(e2e.near(image.pixel(x, y), MAGENTA, 3) for x, y in points)

    def game_marks(self, failed=GREY):
        """The page's marks as expected: object received, `failed`, squares entered and left."""
        def check(image):
            return (self.mark(image, 10, 10, GREEN) and self.mark(image, 100, 10, failed)
                    and self.squares(image, 190, 10, 400, 20, WHITE) == self.entered
                    and self.squares(image, 190, 40, 400, 20, BLUE) == self.left
                    and self.region(image, *GAME).share(TEAL) > 0.98)
        return check

    def differences(self, shot, after, new_tab=None):
        """Where `after` differs from `shot` on the whole screen, but for the
        page's marks and the button of a tab opened since (`new_tab`, its
        slot): a description, or None."""
        marks = (self.win.x + self.area[0], self.win.y + self.area[1], self.win.x + self.area[2],
                 self.win.y + self.area[1] + MARKS)
        for part, (left, top, right, bottom) in (
                ("above the page's marks", (0, 0, shot.width, marks[1])),
                ("beside the page's marks", (0, marks[1], marks[0], marks[3])),
                ("beside the page's marks", (marks[2], marks[1], shot.width, marks[3])),
                ("below the page's marks", (0, marks[3], shot.width, shot.height))):
            changed = shot.crop(left, top, right, bottom).changes(after.crop(left, top, right, bottom))
            if changed is None:
                continue
            x0, y0, x1, y1 = left + changed[0], top + changed[1], left + changed[2], top + changed[3]
            if new_tab is not None:
                tx, ty = self.win.x + 100 + 110 * new_tab, self.win.y + 50
                if tx <= x0 and x1 <= tx + 109 and ty <= y0 and y1 <= ty + 28:
                    continue
            return f"the screen {part} differs from before at ({x0}, {y0}, {x1}, {y1})"
        return None

    def settled(self, name, check):
        """With the pointer at rest, a screenshot for which `check` holds and
        which the next one repeats exactly (the chrome has drawn its last change)."""
        self.rest()
        last = {}

        def probe(image):
            same = last.get("image") is not None and last["image"].rgb == image.rgb
            last["image"] = image
            return same and check(image)
        return self.session.wait_screen(name, probe, timeout=10)

    def layout_back(self, name, failed=GREY, new_tab=None):
        """The window at its earlier place and size with the same picture as
        before (see `differences`); the picture is then the one to compare with."""
        rect, shot = self.before
        marks = self.game_marks(failed)
        try:
            back = e2e.wait_until(self.session.window, 10, what="the window")
            if back != rect:
                raise Failure(f"the window is at {back}, it was at {rect}")
            after = self.settled(name, lambda image: marks(image) and self.differences(shot, image, new_tab) is None)
        except Failure as e:
            # The screen as it is now: the last shot may be one from before the wait.
            last = self.session.screenshot(f"{name}-failed")
            if self.session.window() is None:
                raise Failure(f"{name}: {e} (not shown)") from None
            why = self.differences(shot, last, new_tab) if marks(last) else "the page's marks are not as expected"
            raise Failure(f"{name}: {why or e}") from None
        e2e.check_caption_buttons(after, self.win, self.maximized)
        self.before = (rect, after)

    def enter(self, button, name):
        self.press(button)
        try:
            self.session.wait_screen(name, self.covered, timeout=10)
        except Failure:
            raise Failure(f"{name}: the game does not cover the screen") from None
        self.entered += 1
        full = (0, 0) + e2e.SCREEN
        window = self.session.window()
        if window != full:
            raise Failure(f"{name}: the fullscreen window is at {window}, expected the screen {full}")

    # -- the checks --

    def open_game(self):
        e2e.wait_game_centre(self.session, self.win, "game-centre")
        # Away from the screen's corner, where a fullscreen window starts.
        x, y = self.win.x + 600, self.win.y + 30
        self.session.press(x, y)
        for step in (0.25, 0.5, 1.0):
            self.session.move(x + round(MOVE[0] * step), y + round(MOVE[1] * step))
        self.session.release(x + MOVE[0], y + MOVE[1])
        self.placed((self.win.x + MOVE[0], self.win.y + MOVE[1], self.win.w, self.win.h))
        self.session.click(self.win.x + 125, self.win.y + 25)
        self.tabs = 2
        self.wait_view("bench", 1, BENCH, lambda image: self.mark(image, 10, 10, GREEN))
        self.click_page(10 + 75, 130)  # the bench's "open"
        self.tabs = 3
        self.wait_view("game", 2, GAME_PAGE, self.game_marks())
        # Focus in the page, as the press on its fullscreen button leaves it.
        self.click_page(600, 500)
        shot = self.settled("game-settled", self.game_marks())
        self.before = (self.session.window(), shot)

    def rest(self):
        """The pointer over the caption's free surface, then out of the window
        where there is room: no button or link shows it over itself."""
        self.session.move(self.win.x + 600, self.win.y + 30)
        if self.win.x + self.win.w < e2e.SCREEN[0] - 10:
            self.session.move(e2e.SCREEN[0] - 5, self.win.y + 30)

    def placed(self, rect):
        try:
            e2e.wait_until(lambda: self.session.window() == rect, 5)
        except Failure:
            raise Failure(f"the window is at {self.session.window()}, expected {rect}") from None
        self.win = Window(rect)
        self.area = self.win.page_area()
        self.slots = max(0, (self.win.w - 209) // 110 + 1)

    def maximize(self):
        self.session.click(self.win.x + self.win.w - 75 + 17, self.win.y + 11)
        self.maximized = True
        self.placed((0, 0) + e2e.SCREEN)
        shot = self.settled("maximized", self.game_marks())
        e2e.check_caption_buttons(shot, self.win, True)
        self.before = (self.session.window(), shot)

    def boss_key(self):
        self.enter("enter", "fullscreen")
        self.session.key("Escape")
        e2e.wait_until(lambda: self.session.window() is None, 5, what="the window to hide")
        self.session.screenshot("hidden")
        name = f"org.kde.StatusNotifierItem-{self.session.app.pid}-1"
        self.watcher.wait_line(lambda line: line == f"registered {name} {ITEM_PATH}", 20, "the icon")
        self.watcher.call(name, "Activate", 10, 10)
        self.left += 1
        self.layout_back("after-boss-key")

    def own_exit(self):
        self.enter("enter", "fullscreen-again")
        self.session.click(10 + 75, 300 + 30)  # the game's "exit", in fullscreen
        self.left += 1
        self.layout_back("after-exit")

    def another_tab(self):
        self.enter("enter", "fullscreen-before-away")
        self.session.click(180 + 75, 300 + 30)  # the game's "away": a tab comes to the front
        self.left += 1
        self.tabs = 4
        self.wait_view("away", 3, OPENED, self.loads_shown(1))
        window = self.session.window()
        if window != self.before[0]:
            raise Failure(f"with the other tab in front the window is at {window}, it was at {self.before[0]}")
        self.click_tab(2)
        self.layout_back("back-from-away", new_tab=self.tabs - 1)

    def hidden_request(self):
        # In sight, a request a second after its press is granted...
        self.enter("later", "fullscreen-later")
        self.session.click(10 + 75, 300 + 30)
        self.left += 1
        self.layout_back("after-later")
        # ...and refused once another tab is in front.
        self.press("later")
        self.click_tab(1)
        time.sleep(SETTLE)
        self.wait_view("bench-during-request", 1, BENCH, timeout=5)
        window = self.session.window()
        if window != self.before[0]:
            raise Failure(f"after the hidden tab's request the window is at {window}, it was at {self.before[0]}")
        self.click_tab(2)
        self.layout_back("refused", failed=ORANGE)

    def run(self, checks):
        return e2e.run([("the game page opens from the bench", self.open_game)] +
                       [(what, getattr(self, name)) for what, name in checks])


BOSS_KEY = ("the page's button covers the screen; Escape hides, the icon shows the earlier layout", "boss_key")
OWN_EXIT = ("the page's own exit gives the earlier layout back", "own_exit")
ANOTHER_TAB = ("a tab opened from the fullscreen game ends fullscreen; the game's layout is as before",
               "another_tab")
HIDDEN_REQUEST = ("a request from a tab out of sight is refused, one in sight is granted", "hidden_request")
MAXIMIZE = ("the window maximized shows the game", "maximize")


def session_run(args, watcher, portal, out, window_manager, checks):
    with e2e.Session(args.binary, args.portal, out, args.display, window_manager=window_manager,
                     portal=portal) as session:
        code = FullscreenChecks(session, watcher).run(checks)
        if code != 0:
            print(session.log()[-4000:], file=sys.stderr)
        return code


def main():
    args = e2e.arguments(__doc__, {"watcher": "the sni_watcher helper"})
    bench = "/e2e/bench.html?open=" + urllib.parse.quote("/e2e/fullscreen.html", safe="")
    port = urllib.parse.urlsplit(args.portal).port or 80
    runs = [("plain", False, [BOSS_KEY, OWN_EXIT, ANOTHER_TAB, HIDDEN_REQUEST])]
    if args.display is None and e2e.WindowManager.available():
        runs.append(("openbox", True, [BOSS_KEY, OWN_EXIT, MAXIMIZE, OWN_EXIT, ANOTHER_TAB]))
    else:
        print("no window manager (openbox) installed: its round trips are not run", flush=True)
    code = 0
    bus = SessionBus()
    watcher = Watcher(args.watcher)
    try:
        bus.start()
        watcher.start()
        for name, window_manager, checks in runs:
            print(f"-- {name}", flush=True)
            portal = LoggedPortal(port, {"/zimbrel.php": bench})
            try:
                code |= session_run(args, watcher, portal, f"{args.out}/{name}", window_manager, checks)
            finally:
                portal.stop()
    finally:
        watcher.stop()
        bus.stop()
    return code


if __name__ == "__main__":
    sys.exit(main())
