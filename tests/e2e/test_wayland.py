"""The program as a native Wayland client of weston (GDK_BACKEND=wayland),
where a window cannot place itself: it opens without decorations and shows
its page; a press on its free surface moves it and its right and bottom edges
resize it; it knows where its buttons are after the move (a client never
learns its place: its own coordinates and its input agree); the close button
lights under the pointer and goes dark when the pointer moves off it within
the window and when it leaves the window through it; maximize fills the work
area below weston's panel with the caption buttons on screen and the restore
picture, and restore gives the earlier size back; the minimize button takes
the window off the screen and the notification-area icon brings it back at
its size, and so does weston's window switcher, after which the program
knows its window is back; a window minimized while maximized comes back
maximized. Skipped when weston is not installed."""

import sys

import zimbrel_e2e as e2e
from test_tray import ITEM_PATH, Watcher
from zimbrel_e2e import Failure, SessionBus, Window


def main():
    args = e2e.arguments(__doc__, {"watcher": "the sni_watcher helper"})
    if not e2e.Weston.available():
        print("no Wayland compositor (weston) installed", file=sys.stderr)
        return e2e.SKIP

    bus = SessionBus()
    watcher = Watcher(args.watcher)
    try:
        bus.start()
        watcher.start()
        with e2e.Session(args.binary, args.portal, args.out, wayland=True, bus=bus) as session:
            code = run_checks(session, watcher)
            if code != 0:
                print(session.log()[-4000:], file=sys.stderr)
            return code
    finally:
        watcher.stop()
        bus.stop()


def run_checks(session, watcher):
    weston = session.weston
    state = {"win": Window(session.wait_window())}

    def opens_undecorated():
        win = state["win"]
        shot = e2e.wait_game_centre(session, win)
        e2e.check_caption_buttons(shot, win)
        # Nothing of weston's around it: no title bar, frame or shadow.
        for name, band in (("above", (win.x - 6, win.y - 6, win.x + win.w + 6, win.y)),
                           ("left of", (win.x - 6, win.y, win.x, win.y + win.h)),
                           ("right of", (win.x + win.w, win.y, win.x + win.w + 6, win.y + win.h)),
                           ("below", (win.x - 6, win.y + win.h, win.x + win.w + 6, win.y + win.h + 6))):
            seen = shot.crop(*band)
            share = seen.share(weston.BACKGROUND, 2) + seen.share(weston.PANEL, 2)
            if share < 0.99:
                raise Failure(f"the band {name} the window at {band} is only {share:.1%} desktop")

    def moves():
        w = state["win"]
        # Towards the middle of the work area, wherever weston opened it, to
        # leave room for the resize.
        left, top, width, height = weston.work_area
        dx = 120 if w.x + w.w / 2 < left + width / 2 else -120
        dy = 90 if w.y + w.h / 2 < top + height / 2 else -90
        session.drag((w.x + 400, w.y + 30), (dx, dy))  # between the links and the clear-cache link
        state["win"] = session.wait_rect((w.x + dx, w.y + dy, w.w, w.h), "moved window")

    def resizes():
        w = state["win"]
        session.drag((w.x + w.w - 1, w.y + w.h // 2), (70, 0))  # the right edge's one free column
        w = session.wait_rect((w.x, w.y, w.w + 70, w.h), "window wider")
        session.drag((w.x + w.w // 2, w.y + w.h - 2), (0, 50))  # the bottom band
        w = session.wait_rect((w.x, w.y, w.w, w.h + 50), "window taller")
        state["win"] = w
        e2e.wait_laid_out(session, w, "resized")

    def close_picture(number, name):
        """The close button's left part shows a bitmap: weston draws the
        pointer into the picture, to the right of and below its tip."""
        w = state["win"]

        def shows(shot):
            seen = w.on(shot, w.w - 40, 0, w.w - 14, 22)
            scores = {n: seen.match(e2e.bitmap(n).crop(0, 0, 26, 22)) for n in (130, 131)}
            return scores[number] >= 0.98 and scores[number] > max(v for k, v in scores.items() if k != number)
        session.wait_screen(name, shows, timeout=5, interval=0.1)

    def hover_and_leave():
        w = state["win"]
        for name, away in (("within", (w.x + w.w // 2, w.y + 40)),
                           # Straight up out of the window through the button, onto the
                           # desktop or the panel, far enough for the pointer's picture to clear it.
                           ("out", (w.x + w.w - 11, max(0, w.y - 30)))):
            session.move(w.x + w.w - 11, w.y + 4)
            close_picture(130, f"hover-{name}")
            session.move(*away)
            close_picture(131, f"left-{name}")

    def maximize_and_restore():
        w = state["win"]
        session.click(w.x + w.w - 75 + 17, w.y + 11)
        full = session.wait_rect(weston.work_area, "maximized window")
        e2e.wait_laid_out(session, full, "maximized", maximized=True)
        session.click(full.x + full.w - 75 + 17, full.y + 11)
        state["win"] = session.wait_size((w.w, w.h), f"the window back at {w.w} x {w.h}")
        e2e.wait_laid_out(session, state["win"], "restored")

    item = f"org.kde.StatusNotifierItem-{session.app.pid}-1"

    def minimize():
        w = state["win"]
        session.click(w.x + w.w - 110 + 17, w.y + 11)
        e2e.wait_until(lambda: session.window() is None, 5, what="the window to leave the screen")

    def back(name, maximized=False):
        w = state["win"]
        session.move(e2e.SCREEN[0] // 2, weston.work_area[1] // 2)  # onto the panel, above every window
        state["win"] = session.wait_size((w.w, w.h), f"the window back at {w.w} x {w.h}")
        shot = e2e.wait_game_centre(session, state["win"], name=name, timeout=10)
        e2e.check_caption_buttons(shot, state["win"], maximized)

    def minimize_and_restore():
        registered = f"registered {item} {ITEM_PATH}"
        watcher.wait_line(lambda line: line == registered, 20, f"the line '{registered}'")
        minimize()
        watcher.call(item, "Activate", 10, 10)
        back("restored-by-tray")

    def desktop_restores():
        minimize()
        weston.switcher()  # weston's window switcher brings minimized windows back too
        back("restored-by-switcher")
        # The program knows its window is back: the minimize button answers.
        minimize()
        watcher.call(item, "Activate", 10, 10)
        back("restored-again")

    def maximized_minimize():
        w = state["win"]
        session.click(w.x + w.w - 75 + 17, w.y + 11)
        state["win"] = session.wait_rect(weston.work_area, "maximized window")
        minimize()
        weston.switcher()
        back("restored-maximized", maximized=True)
        full = state["win"]
        session.click(full.x + full.w - 75 + 17, full.y + 11)
        state["win"] = w
        back("restored-normal")

    return e2e.run([
        ("the window opens without decorations and shows its page", opens_undecorated),
        ("a press on the free surface moves the window", moves),
        ("the right and bottom edges resize the window and the layout follows", resizes),
        ("the close button lights under the pointer and goes dark when it leaves the window", hover_and_leave),
        ("maximize fills the work area below the panel; restore gives the size back", maximize_and_restore),
        ("minimize takes the window away; the tray icon brings it back at its size", minimize_and_restore),
        ("the desktop's own restore of the minimized window reaches the program", desktop_restores),
        ("a window minimized while maximized comes back maximized, and restores", maximized_minimize),
    ])


if __name__ == "__main__":
    sys.exit(main())
