"""The boss key hides the sound too, heard on a real audio server: a
PulseAudio of the test's own whose output is a null sink, read back from its
monitor. A game page plays a continuous tone and counts seconds
(demo-site/e2e/tone.html): loud before Escape, silent within 1 s after it and
for as long as the window is hidden, loud again within 3 s after the window
comes back by a double click on the notification-area icon (an XEmbed tray
of the test's own) and by its menu's "显示主窗口", the page's count having gone
on meanwhile and the page never loaded again; a page whose web process is
lost while hidden loads again silent. Under openbox with no notification
area: the minimize button leaves the tone playing; Escape, which minimizes
the window there, silences it until the window is restored.

The test serves the portal itself: its home page, the "首页" link, leads to
the tone page."""

import os
import signal
import sys
import time
import urllib.parse

import zimbrel_e2e as e2e
from e2e_pages import GREEN, LoggedPortal, PageView
from test_tray import Helper, map_state, main_window_id, top_level_windows, wait_menu
from zimbrel_e2e import SKIP, WHITE, Failure, NullSink

PANEL = (1220, 960, 40, 40)  # where the tray shows its icons, away from the window
TONE = (224, 240, 224)  # tone.html's background
PAGE = "/e2e/tone.html"


class TonePage(PageView):
    """Tabs: 0 the game centre, 1 tone.html."""

    def __init__(self, session, sink, portal):
        super().__init__(session)
        self.sink, self.portal = sink, portal
        self.normal = (self.win.x, self.win.y, self.win.w, self.win.h)

    def seconds(self, image):
        """The page's count: twelve squares, lowest bit first, white for one."""
        return sum(1 << i for i in range(12) if self.region(image, 15 + 40 * i, 105, 20, 20).share(WHITE) > 0.9)

    def shown(self, name):
        """Once the page shows again with its tone running: its count."""
        shot = self.wait_view(name, 1, TONE, lambda image: self.mark(image, 10, 10, GREEN))
        return self.seconds(shot)

    def open_tone(self):
        e2e.wait_game_centre(self.session, self.win, "game-centre")
        self.session.click(self.win.x + 125, self.win.y + 25)  # the "首页" link
        self.tabs = 2
        self.shown("tone")
        self.sink.wait_run(time.monotonic(), loud=True, timeout=10)

    def hide(self, name):
        """Escape over the window: silent within a second. Returns when it was pressed."""
        before = self.shown(f"{name}-before")
        self.session.move(self.win.x + 600, self.win.y + 40)  # the window's free surface
        pressed = time.monotonic()
        self.session.key("Escape")
        e2e.wait_until(lambda: self.session.window() != self.normal, 5, what="Escape to hide the window")
        self.sink.wait_run(pressed, loud=False, timeout=1.0)
        return pressed, before

    def back(self, name, pressed, before, show):
        """Still silent a while later; `show` brings the window back: loud
        within 3 s, the count gone on and the page not loaded again."""
        time.sleep(2)
        silent = self.sink.wait_run(pressed, loud=False, timeout=1.0)
        silence = self.sink.since(silent)
        if any(v >= NullSink.SILENT for _, v in silence):
            raise Failure(f"{name}: sound while hidden: {[round(v) for _, v in silence]}")
        shown = time.monotonic()
        show()
        loud = self.sink.wait_run(shown, loud=True, timeout=3.0)
        after = self.shown(f"{name}-after")
        hidden = shown - pressed
        print(f"{name}: silent {silent - pressed:.2f} s after Escape, loud {loud - shown:.2f} s after the window "
              f"was brought back; the page counted {before} s, then {after} s", flush=True)
        if after < before + int(hidden):
            raise Failure(f"{name}: the page counted {before} s before and {after} s after {hidden:.1f} s hidden")
        if len(self.portal.requests(PAGE)) != 1:
            raise Failure(f"{name}: the page was loaded {len(self.portal.requests(PAGE))} times")


def with_tray(args, sink):
    display = xvfb = tray = None
    try:
        xvfb = e2e.Xvfb()
        display = xvfb.start()
        tray = Helper([args.tray, str(PANEL[0]), str(PANEL[1])], env=dict(os.environ, DISPLAY=display, NO_AT_BRIDGE="1"))
        tray.start()
        portal = LoggedPortal(urllib.parse.urlsplit(args.portal).port or 80, {"/zimbrel.php": PAGE})
        with e2e.Session(args.binary, args.portal, args.out + "/tray", display, portal=portal) as session:
            page = TonePage(session, sink, portal)
            icon = (PANEL[0] + PANEL[2] // 2, PANEL[1] + PANEL[3] // 2)
            main = main_window_id(session, page.normal)

            def double_click():
                tray.wait_line(lambda line: line.startswith("docked "), 20, "the icon to dock")
                pressed, before = page.hide("double-click")
                if map_state(session, main) != "IsUnMapped":
                    raise Failure("Escape left the window mapped")

                def show():
                    session.move(*icon)
                    session.x("xdotool", "click", "--repeat", "2", "--delay", "80", "1")
                page.back("double-click", pressed, before, show)

            def menu_show():
                pressed, before = page.hide("menu")

                def show():
                    others = set(top_level_windows(session))
                    session.move(*icon)
                    session.x("xdotool", "mousedown", "3", "sleep", "0.1", "mouseup", "3")
                    x, y, w, h = wait_menu(session, icon, others)
                    session.click(x + w // 2, y + h // 4)  # the first entry, "显示主窗口"
                page.back("menu", pressed, before, show)

            def reloaded_while_hidden():
                # The pages' web process lost while hidden: the tabs load
                # their pages again (from the cache), and they must come back
                # as silent as they were.
                pressed, before = page.hide("lost")
                lost = e2e.web_processes(session.app.pid)
                for pid in lost:
                    os.kill(pid, signal.SIGKILL)
                e2e.wait_until(lambda: set(e2e.web_processes(session.app.pid)) - set(lost), 10,
                               what="the pages' new web process")
                respawned = time.monotonic()
                time.sleep(3)  # the page loaded again and its tone started
                heard = [round(v) for _, v in sink.since(sink.wait_run(pressed, loud=False, timeout=1.0))
                         if v >= NullSink.SILENT]
                if heard:
                    raise Failure(f"the page loaded again while hidden was heard: {heard}")
                shown = time.monotonic()
                session.move(*icon)
                session.x("xdotool", "click", "--repeat", "2", "--delay", "80", "1")
                sink.wait_run(shown, loud=True, timeout=3.0)
                after = page.shown("lost-after")
                print(f"lost: {len(lost)} web process(es) killed while hidden; the page, loaded again, counted "
                      f"{after} s when the window was back {shown - respawned:.1f} s later", flush=True)
                # Counting from its new load, which came while hidden.
                if not int(shown - respawned) - 1 <= after < before + int(shown - pressed):
                    raise Failure(f"the page counted {before} s before and {after} s after: not loaded again "
                                  f"{shown - respawned:.1f} s before the window was back")

            code = e2e.run([
                ("the tone page plays", page.open_tone),
                ("Escape silences it; the icon's double click brings window and sound back", double_click),
                ("Escape silences it; the icon's 显示主窗口 brings window and sound back", menu_show),
                ("a page that loads again while hidden stays silent until the window is back",
                 reloaded_while_hidden),
            ])
            if code != 0:
                print(session.log()[-4000:], file=sys.stderr)
            return code
    finally:
        for helper in (tray, xvfb):
            if helper is not None:
                helper.stop()


def without_tray(args, sink):
    portal = LoggedPortal(urllib.parse.urlsplit(args.portal).port or 80, {"/zimbrel.php": PAGE})
    with e2e.Session(args.binary, args.portal, args.out + "/no-tray", window_manager=True, portal=portal) as session:
        page = TonePage(session, sink, portal)
        main = main_window_id(session, page.normal)

        def iconic():
            return "Iconic" in session.x("xprop", "-id", main, "WM_STATE", check=False).stdout

        def minimize_button():
            page.shown("before-minimize")
            session.click(page.win.x + page.win.w - 110 + 17, page.win.y + 11)
            minimized = time.monotonic()
            e2e.wait_until(iconic, 5, what="the window to be iconified")
            time.sleep(2)
            levels = page.sink.since(minimized)
            if not levels or any(v <= NullSink.LOUD for _, v in levels):
                raise Failure(f"the tone did not play on minimized: {[round(v) for _, v in levels]}")
            session.x("xdotool", "windowactivate", main, check=False)
            page.shown("after-minimize")

        def escape_minimizes():
            pressed, before = page.hide("escape")
            e2e.wait_until(iconic, 5, what="Escape to minimize the window")
            page.back("escape", pressed, before, lambda: session.x("xdotool", "windowactivate", main, check=False))

        code = e2e.run([
            ("the tone page plays", page.open_tone),
            ("the minimize button leaves the tone playing", minimize_button),
            ("Escape minimizes and silences; restored, the sound is back", escape_minimizes),
        ])
        if code != 0:
            print(session.log()[-4000:], file=sys.stderr)
        return code


def main():
    args = e2e.arguments(__doc__, {"tray": "the xembed_tray helper"})
    if not NullSink.available():
        print("no PulseAudio server or tools (pulseaudio, pulseaudio-utils) installed", file=sys.stderr)
        return SKIP
    if not e2e.WindowManager.available():
        print("no window manager (openbox) installed", file=sys.stderr)
        return SKIP
    sink = NullSink()
    try:
        sink.start()
        return with_tray(args, sink) | without_tray(args, sink)
    finally:
        sink.stop()


if __name__ == "__main__":
    sys.exit(main())
