"""A desktop without a notification area (no StatusNotifierWatcher, no
XEmbed tray) under a window manager: Escape minimizes the window instead of
hiding it, since nothing could bring a hidden one back; the window manager
gives it back and Escape minimizes it again; a second start brings the
window back and ends, while with the window shown it runs as a second copy,
a second player with a profile of its own.
Once a watcher appears, Escape hides as everywhere else; when the watcher
goes, the hidden window shows minimized, and a watcher that comes back
withdraws it again, its icon being the way back.
Skipped when no window manager (openbox) is installed."""

import os
import re
import signal
import subprocess
import sys

import zimbrel_e2e as e2e
from test_tray import SessionBus, Watcher, main_window_id, map_state
from zimbrel_e2e import Failure, Window


def wm_state(session, wid):
    """The window's ICCCM state as its window manager set it: Normal, Iconic,
    Withdrawn, or None when it set none."""
    out = session.x("xprop", "-id", wid, "WM_STATE", check=False).stdout
    found = re.search(r"window state:\s*(\w+)", out)
    return found.group(1) if found else None


def main_windows(session):
    """Rectangles of the visible main windows of every running copy."""
    found = session.x("xdotool", "search", "--onlyvisible", "--classname", e2e.APP_CLASS, check=False)
    rects = []
    for wid in found.stdout.split():
        geometry = session.x("xdotool", "getwindowgeometry", "--shell", wid, check=False).stdout
        values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
        rect = tuple(int(values.get(k, 0)) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        if rect[2] > 50 and rect[3] > 50:
            rects.append(rect)
    return rects


class SecondStart:
    """The program started again on the same display and bus."""

    def __init__(self, session, name):
        self.log = session.out / f"{name}.log"
        self.process = subprocess.Popen([str(session.binary)], env=session.app_env(),
                                        stdout=open(self.log, "wb"), stderr=subprocess.STDOUT,
                                        start_new_session=True)

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.stop()
            raise Failure(f"the second start still runs after {timeout} s: {self.log.read_text(errors='replace')}")

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()


def main():
    args = e2e.arguments(__doc__, {"watcher": "the sni_watcher helper"})

    bus = SessionBus()
    watcher = Watcher(args.watcher)
    try:
        bus.start()
        with e2e.Session(args.binary, args.portal, args.out, args.display, window_manager=True) as session:
            return run_checks(session, watcher)
    finally:
        watcher.stop()
        bus.stop()


def run_checks(session, watcher):
    win = Window(session.wait_window())
    e2e.wait_game_centre(session, win)
    normal = (win.x, win.y, win.w, win.h)
    wid = main_window_id(session, normal)
    name = f"org.kde.StatusNotifierItem-{session.app.pid}-1"
    free = (win.x + 600, win.y + 40)  # the window's free surface, which gets the keys
    second_profile = session.home / "data" / f"{e2e.APP_CLASS}-2"

    def escape():
        session.move(*free)
        session.key("Escape")

    def wait_state(wanted, what):
        e2e.wait_until(lambda: wm_state(session, wid) == wanted, 5, what=what)

    def wait_back(what):
        try:
            e2e.wait_until(lambda: session.window() == normal and wm_state(session, wid) == "Normal", 5, what=what)
        except Failure:
            raise Failure(f"{what}: window at {session.window()}, state {wm_state(session, wid)}, "
                          f"expected {normal}") from None
        shot = e2e.wait_game_centre(session, win, name=what.replace(" ", "-"), timeout=10)
        e2e.check_caption_buttons(shot, win)

    def wait_withdrawn(what):
        # The window manager forgets a withdrawn window: unmapped and not iconic.
        e2e.wait_until(lambda: map_state(session, wid) == "IsUnMapped" and wm_state(session, wid) != "Iconic", 5,
                       what=what)

    def escape_minimizes():
        escape()
        wait_state("Iconic", "Escape to minimize the window")
        session.screenshot("minimized")

    def window_manager_brings_back():
        session.x("xdotool", "windowactivate", wid)
        wait_back("the window back from the window manager")
        # The program sees its window shown again: Escape minimizes it again.
        escape()
        wait_state("Iconic", "Escape to minimize the window again")

    def second_start_brings_back():
        code = SecondStart(session, "second-start").wait_exit(20)
        if code != 0:
            raise Failure(f"the second start exited with {code}")
        wait_back("the window back from a second start")
        if not session.alive():
            raise Failure("the first copy ended")
        if second_profile.exists():
            raise Failure(f"the start that brought the window back made a profile of its own: {second_profile}")
        escape()
        wait_state("Iconic", "Escape to minimize the window brought back")
        session.x("xdotool", "windowactivate", wid)
        wait_back("the window back once more")

    def second_copy_while_shown():
        copy = SecondStart(session, "second-copy")
        try:
            e2e.wait_until(lambda: len(main_windows(session)) == 2, 30, what="a second copy's window")
            session.screenshot("two-copies")
            if copy.process.poll() is not None:
                raise Failure(f"the second copy ended with {copy.process.returncode}")
            e2e.wait_until(second_profile.exists, 10, what=f"the second copy's own folder {second_profile}")
        finally:
            copy.stop()
        e2e.wait_until(lambda: main_windows(session) == [normal], 10, what="the second copy's window to go")

    def watcher_then_escape_hides():
        watcher.start()
        registered = f"registered {name} /StatusNotifierItem"
        watcher.wait_line(lambda line: line == registered, 20, f"the line '{registered}'")
        escape()
        wait_withdrawn("Escape to hide the window")

    def watcher_goes_and_comes_back():
        watcher.stop()
        wait_state("Iconic", "the hidden window to show minimized once the watcher went")
        watcher.start()
        wait_withdrawn("the minimized window to be hidden again once a watcher came")
        watcher.call(name, "Activate", 10, 10)
        wait_back("the window back from the icon")

    code = e2e.run([
        ("without a notification area Escape minimizes the window", escape_minimizes),
        ("the window manager gives it back, and Escape minimizes it again", window_manager_brings_back),
        ("a second start brings the window back and ends; Escape minimizes it again", second_start_brings_back),
        ("with the window shown a second start runs as a second copy", second_copy_while_shown),
        ("with a watcher Escape hides the window", watcher_then_escape_hides),
        ("the watcher goes: the hidden window shows minimized; a watcher comes: hidden again",
         watcher_goes_and_comes_back),
    ])
    if code != 0:
        print(session.log()[-4000:], file=sys.stderr)
    return code


if __name__ == "__main__":
    sys.exit(main())
