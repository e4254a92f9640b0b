"""Permissions and media on the real program: a page's requests for
notifications, location, camera and microphone and clipboard reading are
refused without a question and the page sees them denied (so does
navigator.permissions.query after the refusal); pointer lock is granted; an audio context runs
without a click; WebGL drawn without a GPU reports the least texture units
each version must offer, 8 for WebGL 1 and 16 for WebGL 2, and a texture on
the last of them draws.

The test serves the portal itself: its home page, the "首页" link, leads to
demo-site/e2e/permissions.html, whose marks show what the page got."""

import glob
import sys
import urllib.parse

import zimbrel_e2e as e2e
from e2e_pages import BLUE, GREEN, ORANGE, RED, LoggedPortal, PageView
from zimbrel_e2e import APP_CLASS, Failure

PERMISSIONS = (220, 220, 240)  # permissions.html's background
COLOURS = {GREEN: "green", RED: "red", ORANGE: "orange", BLUE: "blue", (128, 128, 128): "grey"}


class Permissions(PageView):
    """Tabs: 0 the game centre, 1 permissions.html."""

    buttons = ("ask",)

    def colour(self, image, x, y):
        return next((name for colour, name in COLOURS.items() if self.mark(image, x, y, colour)), "unreadable")

    def marks(self, name, wanted, timeout=20):
        """Until each mark {name: ((x, y), colours allowed)} shows one of its colours."""
        def shown(image):
            return all(self.colour(image, *at) in allowed for at, allowed in wanted.values())
        try:
            return self.wait_view(name, 1, PERMISSIONS, shown, timeout=timeout)
        except Failure:
            shot = e2e.Image.from_png(self.session.shots[-1])
            seen = {mark: self.colour(shot, *at) for mark, (at, _) in wanted.items()}
            raise Failure(f"{name}: the marks show {seen}, expected {({m: a for m, (_, a) in wanted.items()})}") \
                from None

    # -- the checks --

    def sound_without_click(self):
        e2e.wait_game_centre(self.session, self.win, "game-centre")
        self.session.click(self.win.x + 125, self.win.y + 25)  # the "首页" link
        self.tabs = 2
        shot = self.marks("loaded", {"audio context": ((10, 10), ("green",)),
                                     "audio element": ((100, 10), ("green", "orange"))})
        # Without a render node WebGL is Mesa's software rasteriser, whose 32 units the program caps;
        # a GPU's own figure may be WebGL 2's least, 16.
        gpu = bool(glob.glob("/dev/dri/renderD*"))
        self.marks("WebGL", {"WebGL 1 texture units": ((280, 10), ("blue",) if gpu else ("green",)),
                             "WebGL 2 texture units": ((370, 10), ("blue", "green") if gpu else ("green",))})
        print(f"audio element: {self.colour(shot, 100, 10)} (orange: no sound output on this machine); "
              f"gamepads: {'offered' if self.mark(shot, 190, 10, BLUE) else 'not offered'}", flush=True)

    def requests_refused(self):
        self.press("ask")
        self.marks("asked", {
            "notifications": ((10, 190), ("green",)),
            "location": ((100, 190), ("green",)),
            "location's state, after": ((190, 190), ("green",)),
            "camera and microphone": ((280, 190), ("green", "blue")),
            "clipboard": ((370, 190), ("green", "blue")),
            "pointer lock": ((460, 190), ("green",)),
        })
        # Nothing asked the player: the main window is the program's only one.
        found = self.session.x("xdotool", "search", "--onlyvisible", "--classname", APP_CLASS, check=False)
        if len(found.stdout.split()) != 1:
            raise Failure(f"the program shows {len(found.stdout.split())} windows, expected its main window alone")

    def run(self):
        return e2e.run([
            ("sound plays without a click; WebGL's texture units", self.sound_without_click),
            ("permission requests are denied, pointer lock is granted", self.requests_refused),
        ])


def main():
    args = e2e.arguments(__doc__)
    portal = LoggedPortal(urllib.parse.urlsplit(args.portal).port or 80, {"/zimbrel.php": "/e2e/permissions.html"})
    with e2e.Session(args.binary, args.portal, args.out, args.display, portal=portal) as session:
        code = Permissions(session).run()
        if code != 0:
            print(session.log()[-4000:], file=sys.stderr)
        return code


if __name__ == "__main__":
    sys.exit(main())
