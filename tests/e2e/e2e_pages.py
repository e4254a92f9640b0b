"""The test pages of demo-site/e2e/ on the real program: a portal that a test
serves itself, noting every request, and `PageView`, which reads the tab strip
and the marks and squares of those pages from screenshots (see e2e.css) and
presses tabs and the pages' buttons."""

import sys
import threading
import time

import zimbrel_e2e as e2e
from zimbrel_e2e import LIGHT, WHITE, Failure, Window

sys.path.insert(0, str(e2e.REPO / "demo-site"))
import serve  # noqa: E402  the demo portal's own server

TAB_BLUE = (42, 169, 240)  # an inactive tab's fill

# Colours of the marks (e2e.css); squares are WHITE or BLUE.
GREEN, RED, ORANGE, BLUE = (0, 160, 0), (220, 0, 0), (255, 128, 0), (0, 0, 200)
SQUARE = 20 * 20  # pixels of one square of a row of squares
OPENED = (150, 60, 200)  # the background of opened.html


class LoggedPortal:
    """The demo site served from this process on a loopback port, noting the
    path of every request; `redirects` sends some paths elsewhere."""

    def __init__(self, port=0, redirects=None):
        self.port, self.redirects = port, dict(redirects or {})
        self.server = None
        self.paths = []
        self.cache_controls = []  # (path, its Cache-Control header or None) of every request
        self.lock = threading.Lock()

    def start(self, patience=30):
        portal = self

        class Handler(serve.PortalHandler):
            root = str((e2e.REPO / "demo-site").resolve())

            def do_GET(self):
                with portal.lock:
                    portal.paths.append(self.path)
                    portal.cache_controls.append((self.path, self.headers.get("Cache-Control")))
                target = portal.redirects.get(self.path)
                if target is not None:
                    self._redirect(target)
                elif not portal.respond(self):
                    super().do_GET()

        # Another test's portal may still be on the port for a moment.
        deadline = time.monotonic() + patience
        while self.server is None:
            try:
                self.server = serve.PortalServer(("127.0.0.1", self.port), Handler)
            except OSError as e:
                if time.monotonic() > deadline:
                    print(f"port {self.port} stays taken ({e.strerror}): this test must serve the portal itself",
                          file=sys.stderr)
                    raise SystemExit(e2e.SKIP)
                time.sleep(1)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def respond(self, handler):
        """A subclass may answer some requests itself (on the request's
        thread): True when it did."""
        return False

    def stop(self):
        if self.server is not None:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

    @property
    def origin(self):
        return f"http://127.0.0.1:{self.port}"

    def requests(self, path):
        """The requests for exactly `path`, or for any query of it when it ends with '?'."""
        with self.lock:
            return [p for p in self.paths if (p.startswith(path) if path.endswith("?") else p == path)]

    def cache_control(self, path):
        """The Cache-Control header of each request for exactly `path`, in order."""
        with self.lock:
            return [value for p, value in self.cache_controls if p == path]

    def addresses(self):
        """Every request so far, as a full address, in order."""
        with self.lock:
            return [self.origin + p for p in self.paths]

    def wait_requests(self, path, count, timeout=30):
        """Until `path` (as in `requests`) has been asked for `count` times."""
        try:
            e2e.wait_until(lambda: len(self.requests(path)) >= count, timeout, what=f"{count} requests for {path}")
        except Failure:
            raise Failure(f"{self.origin} had {len(self.requests(path))} requests for {path}, "
                          f"expected {count}") from None

    def forbidden(self):
        """Requests for the page that refused and forged calls ask for."""
        return [self.origin + p for p in self.requests("/e2e/forbidden.html?")]


class PageView:
    """The main window of a session showing test pages: `tabs` counts the
    tabs the test has opened so far (the first is the game centre)."""

    buttons = ()  # names of the row of buttons of the page the test presses, left to right

    def __init__(self, session):
        self.session = session
        self.win = Window(session.wait_window())
        self.area = self.win.page_area()
        self.slots = max(0, (self.win.w - 209) // 110 + 1)  # tab buttons wholly inside the window
        self.tabs = 1

    # -- the screen --

    def page(self, image):
        return self.win.on(image, *self.area)

    def region(self, image, x, y, w, h):
        """The page's rectangle (x, y, w, h) in a screenshot."""
        return self.page(image).crop(x, y, x + w, y + h)

    def squares(self, image, x, y, w, h, colour):
        return round(self.region(image, x, y, w, h).count(colour) / SQUARE)

    def mark(self, image, x, y, colour):
        """Whether the 80 x 60 mark at (x, y) of the page is of `colour`."""
        return self.region(image, x, y, 80, 60).share(colour) > 0.95

    def background(self, image, colour):
        """Share of `colour` on a grid of points over the page area."""
        left, top, right, bottom = self.area
        points = [(self.win.x + left + x, self.win.y + top + y)
                  for x in range(2, right - left - 2, 16) for y in range(2, bottom - top - 2, 16)]
        return sum(1 for p in points if e2e.near(image.pixel(*p), colour, 3)) / len(points)

    def loads_shown(self, count):
        """opened.html's white squares: one per load in its tab."""
        return lambda image: self.squares(image, 0, 0, 400, 40, WHITE) == count

    def tab_states(self, image):
        """'active', 'inactive' or None for each tab slot inside the window."""
        states = []
        for i in range(self.slots):
            button = self.win.on(image, 100 + 110 * i, 50, 209 + 110 * i, 78)
            states.append("active" if button.share(LIGHT) > 0.6 else
                          "inactive" if button.share(TAB_BLUE) > 0.6 else None)
        return states

    def expected_tabs(self, active):
        return [("active" if i == active else "inactive") if i < self.tabs else None for i in range(self.slots)]

    def wait_view(self, name, active, colour, extra=lambda image: True, timeout=30):
        """Screenshots until the tabs show with `active` light (None: one
        beyond the window's edge), the page area is mostly `colour` (None:
        any) and `extra` holds; returns the last one."""
        want = self.expected_tabs(active)

        def shows_page(image):
            return colour is None or self.background(image, colour) > 0.5

        def check(image):
            return self.tab_states(image) == want and shows_page(image) and extra(image)
        try:
            return self.session.wait_screen(name, check, timeout=timeout)
        except Failure:
            shot = e2e.Image.from_png(self.session.shots[-1])
            raise Failure(f"{name}: tabs {self.tab_states(shot)}, expected {want}; the page area "
                          f"{'shows' if shows_page(shot) else 'does not show'} the page's colour; its marks "
                          f"{'are' if extra(shot) else 'are not'} as expected") from None

    # -- input --

    def click_page(self, x, y, button=1):
        left, top, _, _ = self.area
        self.session.click(self.win.x + left + x, self.win.y + top + y, button)

    def click_tab(self, i):
        self.session.click(self.win.x + 100 + 110 * i + 40, self.win.y + 64)

    def press(self, button):
        """A button of the page's row (e2e.css "action", 170 pixels apart), which must be in front."""
        self.click_page(10 + 170 * self.buttons.index(button) + 75, 130)
