"""The notification area on a Wayland desktop: the program as a native
Wayland client of weston (GDK_BACKEND=wayland).

With a StatusNotifierWatcher of the test's own on the session bus: Escape
hides the window, which weston's window switcher then knows nothing of; the
item's D-Bus menu lists its two entries; ContextMenu is refused (a Wayland
client has no input event to open a menu on) and nothing opens; "显示主窗口"
clicked in the D-Bus menu shows the hidden window at the size the user gave
it, and Escape hides it again; when the watcher goes, the hidden window
shows minimized, which the switcher brings back; "退出" ends the program,
whose item leaves the bus.

Without any watcher: Escape minimizes the window instead, and weston's
window switcher brings it back; a second start brings it back too and ends,
and the program knows its window is shown again: Escape minimizes it again.
Skipped when weston is not installed."""

import os
import sys

import zimbrel_e2e as e2e
from test_no_tray import SecondStart
from test_tray import ITEM_PATH, Watcher, clicked, menu_exit, read_menu
from zimbrel_e2e import Failure, SessionBus, Window

NOT_SUPPORTED = "org.freedesktop.DBus.Error.NotSupported"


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
        with e2e.Session(args.binary, args.portal, os.path.join(args.out, "watcher"), wayland=True,
                         bus=bus) as session:
            code = report(session, run_with_watcher(session, watcher))
    finally:
        watcher.stop()
        bus.stop()
    # A session bus of its own, with nothing on it but the program.
    with e2e.Session(args.binary, args.portal, os.path.join(args.out, "no-watcher"), wayland=True) as session:
        return report(session, run_without_watcher(session)) or code


def report(session, code):
    if code != 0:
        print(session.log()[-4000:], file=sys.stderr)
    return code


class Desktop:
    """The program's window on weston, as the user sees it."""

    def __init__(self, session):
        self.session = session
        self.win = Window(session.wait_window())

    def escape(self):
        self.session.key("Escape")

    def wait_gone(self, what):
        """Until nothing of the program's shows: the work area is weston's
        background but for the pointer's picture."""
        weston = self.session.weston
        left, top, width, height = weston.work_area

        def bare():
            return weston.screen().crop(left, top, left + width, top + height).share(weston.BACKGROUND, 2) > 0.99
        try:
            e2e.wait_until(bare, 5, what=what)
        except Failure:
            self.session.screenshot("not-gone")
            raise

    def wait_back(self, name, what, timeout=5):
        """The window back at its size, its page and caption buttons drawn;
        the screenshot is <name>.png."""
        session = self.session
        # Onto the panel, above every window: the pointer's picture stays off the window.
        session.move(e2e.SCREEN[0] // 2, session.weston.work_area[1] // 2)
        self.win = session.wait_size((self.win.w, self.win.h), what, timeout)
        shot = e2e.wait_game_centre(session, self.win, name=name, timeout=10)
        e2e.check_caption_buttons(shot, self.win)

    def widen(self):
        """Drags the right edge's one free column: a size of the user's own,
        not the one the window opened at."""
        w = self.win
        e2e.wait_laid_out(self.session, w, "laid-out")  # the program's chrome at the window's edge
        self.session.drag((w.x + w.w - 1, w.y + w.h // 2), (70, 0))
        self.win = self.session.wait_rect((w.x, w.y, w.w + 70, w.h), "the window wider")
        e2e.wait_laid_out(self.session, self.win, "widened")


def run_with_watcher(session, watcher):
    name = f"org.kde.StatusNotifierItem-{session.app.pid}-1"
    desktop = Desktop(session)
    weston = session.weston
    state = {}

    def registers_and_lists_entries():
        e2e.wait_game_centre(session, desktop.win)
        registered = f"registered {name} {ITEM_PATH}"
        watcher.wait_line(lambda line: line == registered, 20, f"the line '{registered}'")
        state["menu"], state["ids"] = read_menu(watcher, name)

    def escape_hides():
        desktop.widen()
        desktop.escape()
        desktop.wait_gone("Escape to take the window off the screen")
        # Hidden, not minimized: the window switcher has nothing to bring back.
        weston.switcher()
        read_menu(watcher, name)  # through the layer: a window brought back would be on its way
        state["desktop"] = weston.screen()
        found = weston.find_window(state["desktop"])
        if found is not None:
            raise Failure(f"the switcher brought the hidden window back at {found}")

    def context_menu_refused():
        refused = watcher.refusal(name, "ContextMenu", 900, 700)
        if refused is None or NOT_SUPPORTED not in refused:
            raise Failure(f"ContextMenu answered {refused!r}, expected the error {NOT_SUPPORTED}")
        # Through the layer: a menu it had queued would be open now. (GTK cannot
        # map a popup with no input event of ours; the layer would wait in it.)
        read_menu(watcher, name)
        changed = weston.screen().changes(state["desktop"])
        if changed is not None:
            session.screenshot("after-context-menu")
            raise Failure(f"something opened at {changed} after ContextMenu")
        if not session.alive():
            raise Failure("the program ended")

    def dbus_menu_shows_window():
        menu, ids = state["menu"], state["ids"]
        if watcher.menu_call(name, menu, "Event", clicked(ids["显示主窗口"])) != ("reply", "()"):
            raise Failure("the click on 显示主窗口 was refused")
        desktop.wait_back("dbus-menu-shown", "the window shown by the D-Bus menu at its size")
        # The program knows its window is shown: Escape hides it again.
        desktop.escape()
        desktop.wait_gone("Escape to hide the window the menu showed")

    def watcher_goes():
        watcher.stop()
        watcher.show(name)  # through the program, after it heard the watcher go
        # Minimized, as nothing of the program's could bring a hidden one back:
        # off the screen, and in the switcher's list.
        desktop.wait_gone("the hidden window to stay off the screen once the watcher went")
        weston.switcher()
        desktop.wait_back("back-from-switcher", "the window back from the switcher at its size")
        watcher.start()
        registered = f"registered {name} {ITEM_PATH}"
        watcher.wait_line(lambda line: line == registered, 20, f"the line '{registered}'")

    def dbus_menu_exits():
        menu_exit(session, watcher, name)

    return e2e.run([
        ("the item registers; its D-Bus menu lists the two entries", registers_and_lists_entries),
        ("with a watcher Escape hides the window; the switcher does not bring it back", escape_hides),
        ("ContextMenu is refused on Wayland and nothing opens", context_menu_refused),
        ("显示主窗口 clicked in the D-Bus menu shows the hidden window at its size; Escape hides it again",
         dbus_menu_shows_window),
        ("the watcher goes: the hidden window shows minimized; the switcher brings it back", watcher_goes),
        ("退出 clicked in the D-Bus menu ends the program with 0, its item leaves the bus", dbus_menu_exits),
    ])


def run_without_watcher(session):
    desktop = Desktop(session)

    def escape_minimizes():
        e2e.wait_game_centre(session, desktop.win)
        desktop.widen()
        desktop.escape()
        desktop.wait_gone("Escape to take the window off the screen")
        session.weston.switcher()  # it knows only windows that are there, minimized or not
        desktop.wait_back("back-from-switcher", "the minimized window back from the switcher at its size")

    def second_start_brings_back():
        desktop.escape()
        desktop.wait_gone("Escape to minimize the window again")
        code = SecondStart(session, "second-start").wait_exit(20)
        if code != 0:
            raise Failure(f"the second start exited with {code}")
        desktop.wait_back("back-from-second-start", "the window back from a second start at its size")
        if not session.alive():
            raise Failure("the first copy ended")

    def escape_minimizes_again():
        # The program knows its window is shown: Escape minimizes it again.
        desktop.escape()
        desktop.wait_gone("Escape to minimize the window a second start brought back")
        session.weston.switcher()
        desktop.wait_back("back-again", "the window back from the switcher once more")

    return e2e.run([
        ("without a watcher Escape minimizes the window; the switcher brings it back", escape_minimizes),
        ("a second start brings the minimized window back and ends with 0", second_start_brings_back),
        ("Escape minimizes the window a second start brought back", escape_minimizes_again),
    ])


if __name__ == "__main__":
    sys.exit(main())
