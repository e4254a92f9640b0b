"""The keys a browser control answers itself, on the real program, in a tab
of the test page demo-site/e2e/keys.html opened from the bench through the
script bridge: F5 and Ctrl+R reload (Ctrl+F5 and Ctrl+Shift+R past the
cache), Alt+Left and Alt+Right go back and forward, Ctrl with +, - and 0 or
the wheel zoom (the level follows the tab across pages), Ctrl+P opens the
print dialog, Ctrl+F the tab's find bar, where F3 and Shift+F3 step through
the matches. They act before the page sees them, although the page takes
every key. The program's key filter stays first: Return in the find bar does
nothing, Escape there hides the window."""

import sys
import time
import urllib.parse

import zimbrel_e2e as e2e
from e2e_pages import GREEN, LoggedPortal, PageView
from zimbrel_e2e import ACCENT, WHITE, Failure

BENCH, KEYS, SECOND = (240, 230, 200), (180, 220, 180), (220, 180, 220)  # page backgrounds
BLOCK = (200, 0, 120)  # keys.html's 100 x 100 block
PAGE = "/e2e/keys.html"
WORDS = [(10 + 200 * i, 200, 150, 40) for i in range(3)]  # the three "Tolvo" boxes (x, y, w, h)
BAR = 440  # the find bar lies within this many pixels of the page's right edge, in its top 60
SETTLE = 1.0  # seconds in which a key that should do nothing would have shown


class PageKeyChecks(PageView):
    """Tabs: 0 the game centre, 1 the bench, 2 keys.html."""

    def __init__(self, session, portal):
        super().__init__(session)
        self.portal = portal
        self.shots = {}

    def block(self, image):
        """Pixels of the block: 10000 at 100 %."""
        return self.region(image, 0, 0, 400, 400).count(BLOCK, 6)

    def keys_page(self, name, colour=KEYS, extra=lambda image: True, timeout=30, zoom=1.0):
        """The keys page in front; its "keys" mark (at 300, 10 of the page
        at 100 %) must stay green."""
        shot = self.wait_view(name, 2, colour, extra, timeout=timeout)
        if not self.mark(shot, round(300 * zoom), round(10 * zoom), GREEN):
            raise Failure(f"{name}: the page saw the key-down of a page key (its mark is not green)")
        return shot

    def focus_page(self):
        self.click_page(700, 350)

    # -- the checks --

    def open_keys_page(self):
        e2e.wait_game_centre(self.session, self.win, "game-centre")
        self.session.click(self.win.x + 125, self.win.y + 25)  # the home link: the bench
        self.tabs = 2
        self.wait_view("bench", 1, BENCH, lambda image: self.mark(image, 10, 10, GREEN))
        self.click_page(10 + 75, 250 + 30)
        self.tabs = 3
        self.shots["start"] = self.keys_page("keys-page", extra=self.loads(1))
        self.portal.wait_requests(PAGE, 1)

    def loads(self, count):
        return lambda image: self.squares(image, 0, 0, 400, 40, WHITE) == count

    def reload(self):
        self.focus_page()
        for count, key, past_cache in ((2, "F5", False), (3, "ctrl+r", False), (4, "ctrl+F5", True),
                                       (5, "ctrl+shift+r", True)):
            self.session.key(key)
            self.portal.wait_requests(PAGE, count, timeout=15)
            self.keys_page(f"reload-{count}", extra=self.loads(count))
            header = self.portal.cache_control(PAGE)[-1] or ""
            if past_cache != ("no-cache" in header):
                raise Failure(f"{key} asked for the page with Cache-Control {header!r}")
        time.sleep(SETTLE)
        if len(self.portal.requests(PAGE)) != 5:
            raise Failure(f"four reload keys brought {len(self.portal.requests(PAGE)) - 1} reloads")

    def back_and_forward(self):
        self.click_page(200 + 75, 80 + 30)  # the link to ?step=2
        self.keys_page("second", SECOND)
        self.session.key("alt+Left")
        self.keys_page("back", KEYS)
        self.session.key("alt+Right")
        self.keys_page("forward", SECOND)

    def zoom(self):
        self.session.move(self.win.x + 700, self.win.y + 400)
        before = self.keys_page("zoom-before", SECOND)
        if abs(self.block(before) - 10000) > 300:
            raise Failure(f"the block has {self.block(before)} pixels at 100 %")
        for name, key, zoom in (("in", "ctrl+plus", 1.1), ("in-again", "ctrl+equal", 1.25),
                                ("out", "ctrl+minus", 1.1), ("keypad-in", "ctrl+KP_Add", 1.25)):
            self.session.key(key)
            pixels = round(100 * zoom) ** 2
            try:
                self.keys_page(f"zoom-{name}", SECOND, lambda image: abs(self.block(image) - pixels) < pixels * 0.04,
                               timeout=10, zoom=zoom)
            except Failure:
                shot = e2e.Image.from_png(self.session.shots[-1])
                raise Failure(f"after {key} the block has {self.block(shot)} pixels, expected about {pixels}") from None
        self.session.key("ctrl+0")
        after = self.keys_page("zoom-reset", SECOND, lambda image: abs(self.block(image) - 10000) < 300, timeout=10)
        changed = self.page(before).changes(self.page(after))
        if changed is not None:
            raise Failure(f"after Ctrl+0 the page differs from before the zoom at {changed}")

    def wheel_zoom_follows_the_tab(self):
        self.session.move(self.win.x + 700, self.win.y + 400)
        self.session.x("xdotool", "keydown", "ctrl", "click", "4", "keyup", "ctrl")
        zoomed = lambda image: abs(self.block(image) - 110 * 110) < 500  # noqa: E731
        self.keys_page("wheel-in", SECOND, zoomed, timeout=10, zoom=1.1)
        self.session.key("alt+Left")
        self.keys_page("wheel-back", KEYS, zoomed, zoom=1.1)
        self.session.x("xdotool", "keydown", "ctrl", "click", "5", "keyup", "ctrl")
        self.keys_page("wheel-out", KEYS, lambda image: abs(self.block(image) - 10000) < 300, timeout=10)

    def print_dialog(self):
        self.focus_page()
        self.session.key("ctrl+p")
        found = e2e.wait_until(lambda: self.session.windows_named("打印"), 15, what="the print dialog")
        self.session.screenshot("print-dialog")
        values = dict(line.split("=", 1) for line in
                      self.session.x("xdotool", "getwindowgeometry", "--shell", found[0]).stdout.split() if "=" in line)
        self.session.move(int(values["X"]) + 30, int(values["Y"]) + 30)
        self.session.key("Escape")
        e2e.wait_until(lambda: not self.session.windows_named("打印"), 10, what="the print dialog to close")
        if self.session.window() is None:
            raise Failure("Escape in the print dialog hid the main window")
        self.keys_page("after-print", KEYS)

    # -- the find bar --

    def bar(self, image):
        """The find bar's box (left, top, right, bottom) in the page, found by
        its border at the page's top right, or None."""
        top_right = self.region(image, self.area[2] - self.area[0] - BAR, 0, BAR, 60)
        xs, ys = [], []
        for i, p in enumerate(top_right.pixels()):
            if e2e.near(p, ACCENT, 40):
                xs.append(i % top_right.width)
                ys.append(i // top_right.width)
        if len(xs) < 200:
            return None
        offset = self.area[2] - self.area[0] - BAR
        return offset + min(xs), min(ys), offset + max(xs) + 1, max(ys) + 1

    def count_label(self, image):
        """The bar's match count, as a picture (it sits left of the close button)."""
        left, top, right, bottom = self.bar(image)
        return self.region(image, right - 175, top + 4, 130, bottom - top - 8)

    def current_match(self, image):
        """Which of the three words is the selected match (grey; the others are
        yellow), or None when that is not clear."""
        yellow = [self.region(image, *box).count((255, 255, 0)) for box in WORDS]
        grey = [self.region(image, *box).count((230, 230, 230)) for box in WORDS]
        found = [i for i in range(3) if grey[i] > 400 and yellow[i] < 20 and
                 all(yellow[j] > 400 for j in range(3) if j != i)]
        return found[0] if len(found) == 1 else None

    def wait_match(self, name, index):
        try:
            return self.keys_page(name, KEYS, lambda image: self.bar(image) and self.current_match(image) == index,
                                  timeout=10)
        except Failure:
            shot = e2e.Image.from_png(self.session.shots[-1])
            raise Failure(f"{name}: the find bar is {'shown' if self.bar(shot) else 'not shown'}, the selected "
                          f"match is {self.current_match(shot)}, expected word {index}") from None

    def find_bar(self):
        self.focus_page()
        self.session.key("ctrl+f")
        self.session.x("xdotool", "type", "--delay", "50", "tolvo")  # "Tolvo", "tolvo" and "TOLVO" match
        first = self.wait_match("find-first", 0)
        labels = [self.count_label(first)]
        for step, (key, index) in enumerate((("F3", 1), ("F3", 2), ("F3", 0), ("shift+F3", 2))):
            self.session.key(key)
            labels.append(self.count_label(self.wait_match(f"find-{step + 1}-{key}", index)))
        # "第 1 个，共 3 个" again after wrapping round; other numbers between
        # (compared where the text is, not on the bar's white).
        def same(a, b):
            return a.match(b, ignore=WHITE) > 0.98 and b.match(a, ignore=WHITE) > 0.98
        if not same(labels[3], labels[0]):
            raise Failure("the count shows otherwise after wrapping round to the first match")
        if same(labels[1], labels[0]) or same(labels[2], labels[1]) or not same(labels[4], labels[2]):
            raise Failure("the count did not change with the match")
        self.shots["find"] = self.session.shots[-1]

    def return_in_find_bar(self):
        # Return would step to the next match, were it not the program's.
        self.session.key("Return")
        time.sleep(SETTLE)
        self.wait_match("find-return", 2)

    def find_bar_with_its_tab(self):
        self.click_tab(1)
        self.wait_view("find-other-tab", 1, BENCH, lambda image: self.bar(image) is None)
        self.click_tab(2)
        self.wait_match("find-tab-again", 2)

    def escape_in_find_bar(self):
        shot = e2e.Image.from_png(self.session.shots[-1])
        left, top, right, bottom = self.bar(shot)
        self.click_page(left + 40, (top + bottom) // 2)  # into the entry
        self.session.key("Escape")
        e2e.wait_until(lambda: self.session.window() is None, 5, what="the window to hide")
        time.sleep(SETTLE)
        if self.session.window() is not None:
            raise Failure("the window came back: Escape was handled twice")
        if not self.session.alive():
            raise Failure("the program ended instead of hiding")

    def run(self):
        return e2e.run([
            ("the bench opens the keys page in a tab", self.open_keys_page),
            ("F5, Ctrl+R, Ctrl+F5 and Ctrl+Shift+R reload once each, the last two past the cache", self.reload),
            ("Alt+Left and Alt+Right go back and forward", self.back_and_forward),
            ("Ctrl with +, = and -, then Ctrl+0 restores the page", self.zoom),
            ("Ctrl with the wheel zooms, and the level follows the tab to another page",
             self.wheel_zoom_follows_the_tab),
            ("Ctrl+P opens the print dialog over the window", self.print_dialog),
            ("Ctrl+F opens the find bar; F3 and Shift+F3 step through the matches, counted", self.find_bar),
            ("Return in the find bar does nothing", self.return_in_find_bar),
            ("the find bar hides with its tab and comes back with it", self.find_bar_with_its_tab),
            ("Escape in the find bar hides the window", self.escape_in_find_bar),
        ])


def main():
    args = e2e.arguments(__doc__)
    portal = LoggedPortal(urllib.parse.urlsplit(args.portal).port or 80, {"/zimbrel.php": "/e2e/bench.html"})
    with e2e.Session(args.binary, args.portal, args.out, args.display, portal=portal) as session:
        code = PageKeyChecks(session, portal).run()
        if code != 0:
            print(session.log()[-4000:], file=sys.stderr)
        return code


if __name__ == "__main__":
    sys.exit(main())
