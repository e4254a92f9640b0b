"""The Windows program's sound under Wine: the process's audio session is
muted while the boss key keeps the window hidden, and unmuted once the
window is back, by the icon's "显示主窗口" and by its double click; the
minimize button leaves it unmuted. Wine renders no page here, so nothing
plays: the session's state is what is checked, read back through the
system's per-session volume by the program itself (win32_sound_watch.exe,
the program with a thread that prints each change), with Wine's PulseAudio
driver on a PulseAudio of the test's own whose output is a null sink."""

import argparse
import shutil
import sys
import time

import zimbrel_wine as wine
from test_win_tray import TraySession
from zimbrel_wine import Failure, e2e


class Watch:
    """The watch's lines in the program's log: its view of the session."""

    def __init__(self, session):
        self.session = session

    def lines(self):
        return [line for line in self.session.log().splitlines()
                if line in ("muted", "unmuted", "no output device")]

    def wait(self, state, timeout, since=0):
        """Until the watch's last line, among more than `since` lines, is `state`."""
        def said():
            lines = self.lines()
            return len(lines) > since and lines[-1] == state
        try:
            e2e.wait_until(said, timeout, interval=0.05, what=f"the session to be {state}")
        except Failure:
            raise Failure(f"the session is not {state} after {timeout} s; the watch said {self.lines()}") from None
        return len(self.lines())


def main():
    args, rest = wine.arguments(__doc__)
    extra = argparse.ArgumentParser(add_help=False)
    extra.add_argument("--watch", required=True, help="win32_sound_watch.exe")
    ours = extra.parse_args(rest)
    if not e2e.NullSink.available():
        print("no PulseAudio server or tools (pulseaudio, pulseaudio-utils) installed", file=sys.stderr)
        return wine.SKIP
    sink = e2e.NullSink()
    sink.start()
    try:
        # Under the program's own name: Wine names the windows' class after it.
        exe = e2e.Path(args.out + "-exe") / "zimbrel.exe"
        shutil.rmtree(exe.parent, ignore_errors=True)
        exe.parent.mkdir(parents=True)
        shutil.copy(ours.watch, exe)
        with TraySession(str(exe), args.portal, args.out, args.prefix) as session:
            return run_checks(session, Watch(session))
    finally:
        sink.stop()


def run_checks(session, watch):
    win = session.wait_window()

    def started_unmuted():
        lines = e2e.wait_until(watch.lines, 10, what="the watch's first line")
        if lines[0] != "unmuted":
            raise Failure(f"at start the watch said {lines}: no output device from Wine's PulseAudio driver?")

    def hide():
        # Into the page: its keys pass the program's filter first.
        session.click(win[0] + win[2] // 2, win[1] + win[3] // 2)
        time.sleep(0.3)
        seen = len(watch.lines())
        session.key("Escape")
        e2e.wait_until(lambda: session.window() is None, 5, what="Escape to hide the window")
        return watch.wait("muted", 1.0, seen)

    def shown(what, seen):
        back = e2e.wait_until(session.window, 5, what=what)
        if back != win:
            raise Failure(f"{what}: the window is back at {back}, it was at {win}")
        watch.wait("unmuted", 3.0, seen)

    def menu_entry():
        seen = hide()
        time.sleep(1)
        watch.wait("muted", 0, seen - 1)  # still
        x, y, w, h = session.open_menu("menu")
        session.click(x + w // 2, y + h // 4)  # the upper of the two entries
        shown("the menu's first entry to show the window", seen)

    def double_click():
        seen = hide()
        cx, cy = session.centre()
        session.move(cx, cy)
        session.x("xdotool", "click", "--repeat", "2", "--delay", "120", "1")
        shown("a double click on the icon to show the window", seen)

    def minimize_button():
        ids = session.main_ids(visible=True)
        seen = len(watch.lines())
        session.click(win[0] + win[2] - 110 + 17, win[1] + 11)
        e2e.wait_until(lambda: session.window() is None, 5, what="the window to be iconified")
        time.sleep(1)
        if len(watch.lines()) != seen:
            raise Failure(f"minimizing changed the session: the watch said {watch.lines()}")
        session.x("xdotool", "windowactivate", ids[0], check=False)
        e2e.wait_until(session.window, 5, what="the window to come back")

    code = e2e.run([
        ("the session starts unmuted", started_unmuted),
        ("muted while hidden; the icon's 显示主窗口 unmutes it", menu_entry),
        ("muted while hidden; a double click on the icon unmutes it", double_click),
        ("the minimize button leaves it unmuted", minimize_button),
    ])
    print(f"the watch said: {' '.join(watch.lines())}")
    if code != 0:
        print(session.log()[-4000:], file=sys.stderr)
    return code


if __name__ == "__main__":
    sys.exit(main())
