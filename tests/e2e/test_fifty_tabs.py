"""Fifty tabs on the real program: a portal page opens pages through the
script bridge until fifty tabs are open, and the window still answers (a tab
pressed comes to the front; an open address asked for again loads again in
its tab). A call for one address more then opens nothing, and the program
goes on answering.

The test serves the portal itself (the demo site, noting every request): its
home page, the "首页" link, leads to demo-site/e2e/fill.html, which opens
opened.html?n=1 to n=48 at once when it gets the launcher's object; with the
game centre and itself, fifty tabs. So many pages take a while to open: the
test waits for them by the requests its portal receives."""

import sys
import time
import urllib.parse

import zimbrel_e2e as e2e
from e2e_pages import BLUE, GREEN, OPENED, LoggedPortal, PageView
from zimbrel_e2e import Failure

TABS = 50  # the most the program holds
PAGES = TABS - 2  # opened by the fill page, beside the game centre and itself
FILL = (210, 240, 200)  # the fill page's background
FILL_TIMEOUT = 300  # seconds for all of them to ask for their pages
SETTLE = 5  # seconds in which a tab opened beyond the last would have asked for its page


def opened(n):
    return f"/e2e/opened.html?n={n}"


class FiftyTabs(PageView):
    """Tabs: 0 the game centre, 1 the fill page, 2 to 49 opened.html?n=1 to n=48."""

    buttons = ("again", "more")  # the fill page's

    def __init__(self, session, portal):
        super().__init__(session)
        self.portal = portal
        self.loads = 0  # of opened.html?n=1 in its tab

    def fill_page(self, name, called=False, timeout=30):
        """Until the fill page is in front with its object received, its
        pages asked for and, with `called`, its call for one more made."""
        def marks(image):
            return (self.mark(image, 10, 10, GREEN) and self.mark(image, 100, 10, BLUE)
                    and self.mark(image, 190, 10, BLUE) == called)
        return self.wait_view(name, 1, FILL, marks, timeout=timeout)

    def again(self, name):
        """The fill page, in front, asks for its first page again: that tab comes to the front and loads again."""
        self.press("again")
        self.loads += 1
        self.portal.wait_requests(opened(1), self.loads)
        self.wait_view(name, 2, OPENED, self.loads_shown(self.loads))

    # -- the checks --

    def fill(self):
        e2e.wait_game_centre(self.session, self.win, "game-centre")
        started = time.monotonic()
        self.session.click(self.win.x + 125, self.win.y + 25)  # the "首页" link
        self.tabs = TABS

        def asked():
            return set(self.portal.requests("/e2e/opened.html?"))
        try:
            e2e.wait_until(lambda: len(asked()) >= PAGES, FILL_TIMEOUT, interval=1, what="the pages")
        except Failure:
            raise Failure(f"{len(asked())} of the {PAGES} pages were asked for") from None
        print(f"{PAGES} pages asked for {time.monotonic() - started:.0f} s after the press", flush=True)
        wanted = sorted(opened(n) for n in range(1, PAGES + 1))
        if sorted(self.portal.requests("/e2e/opened.html?")) != wanted:
            raise Failure(f"the pages asked for are {sorted(self.portal.requests('/e2e/opened.html?'))}, "
                          f"expected each of n=1..{PAGES} once")
        # The last tab opened is in front, beyond the window's edge, with its page.
        self.wait_view("filled", None, OPENED, self.loads_shown(1), timeout=60)
        self.loads = 1

    def answers(self):
        started = time.monotonic()
        self.click_tab(1)
        self.fill_page("fill-page")
        print(f"the fill page in front {time.monotonic() - started:.1f} s after its tab was pressed", flush=True)
        self.again("reloaded")

    def no_more(self):
        beyond = opened(PAGES + 1)

        def none_beyond():
            if self.portal.requests(beyond):
                raise Failure(f"a tab beyond the {TABS}th opened: its page {beyond} was asked for")
        self.click_tab(1)
        self.fill_page("fill-page-again")
        self.press("more")
        try:
            self.fill_page("more-called", called=True)
            time.sleep(SETTLE)
            none_beyond()
            # A new tab would have come to the front at once.
            self.fill_page("more-settled", called=True, timeout=5)
            # Still answering; the call for one more, made before, was handled by then.
            self.again("reloaded-after-more")
        except Failure:
            none_beyond()  # the likelier cause, when it is one
            raise
        none_beyond()

    def run(self):
        return e2e.run([
            (f"a portal page's calls open {TABS} tabs", self.fill),
            (f"with {TABS} tabs, a tab pressed comes to the front and an open address loads again", self.answers),
            ("a call for one address more opens nothing; the program still answers", self.no_more),
        ])


def main():
    args = e2e.arguments(__doc__)
    fill = f"/e2e/fill.html?pages={PAGES}"
    portal = LoggedPortal(urllib.parse.urlsplit(args.portal).port or 80, {"/zimbrel.php": fill})
    with e2e.Session(args.binary, args.portal, args.out, args.display, portal=portal) as session:
        code = FiftyTabs(session, portal).run()
        with open(session.out / "requests.log", "w") as log:
            log.writelines(f"{address}\n" for address in portal.addresses())
        if code != 0:
            print(session.log()[-4000:], file=sys.stderr)
        return code


if __name__ == "__main__":
    sys.exit(main())
