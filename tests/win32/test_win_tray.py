"""The Windows program's notification-area icon and boss key under Wine, with
an XEmbed tray (trayer): the icon docks with the program's picture; Escape
hides the window; the icon's right press opens the menu "显示主窗口" /
"退出", whose first entry brings the window back; Escape hides it again and
a double click on the icon brings it back; the icon, taken out of the
notification area as when Explorer restarts, is back after the
TaskbarCreated broadcast; "退出" ends the program (it asks nothing, unlike
the close button) and the icon leaves the tray."""

import argparse
import sys
import time

import zimbrel_wine as wine
from zimbrel_wine import Failure, e2e

TRAY_ID = 1  # the program's one icon, the first the host gave out


def dark(image):
    """Pixels darker than mid-grey: text on a light menu."""
    return sum(1 for p in image.pixels() if max(p) < 128)


class TraySession(wine.WineSession):
    """The program with its icon docked alive. Wine's XEmbed icon sometimes
    docks dead on Xvfb, neither painted nor taking clicks, whatever the
    program does (a race between Wine's icon window and the tray): such a
    start is made again, at most three times. An icon that never docks, or
    docks painted and then fails, fails the test."""

    def start(self):
        for attempt in range(1, 4):
            super().start()
            self.wait_window()
            icon = e2e.wait_until(self.tray.icon, 20, what="the icon to dock in the tray")
            try:
                e2e.wait_until(lambda: self.tray.painted(self.screenshot(f"tray-{attempt}"), icon), 5,
                               interval=0.5, what="Wine to paint the icon")
                self.icon = icon
                print(f"the icon docked at {icon}, painted, at start {attempt}")
                return
            except Failure:
                print(f"start {attempt}: the icon docked at {icon} but Wine left it unpainted", file=sys.stderr)
                self.stop()
        raise Failure("in three starts Wine never painted the docked icon")

    def centre(self):
        x, y, w, h = self.icon
        return x + w // 2, y + h // 2

    def open_menu(self, name):
        """Right press on the icon; the menu's (x, y, w, h) once its entries are drawn."""
        self.move(600, 600)
        self.click(*self.centre(), button=3)
        menus = e2e.wait_until(
            lambda: [m for m in wine.windows_where(self, r'\(has no name\): \("zimbrel\.exe"')
                     if 40 < m[2] < 400 and 20 < m[3] < 200], 10, what="the icon's menu")
        x, y, w, h = menus[0]
        e2e.wait_until(lambda: dark(self.screenshot(name).crop(x, y, x + w, y + h)) >= 40, 5,
                       interval=0.5, what=f"the menu's entries drawn at {x},{y} {w}x{h}")
        return x, y, w, h


def main():
    args, rest = wine.arguments(__doc__)
    extra = argparse.ArgumentParser(add_help=False)
    extra.add_argument("--shell-check", required=True, help="win32_shell_check.exe, which takes the icon out")
    ours = extra.parse_args(rest)
    with TraySession(args.exe, args.portal, args.out, args.prefix) as session:
        win = session.wait_window()

        def hide():
            # Into the page: its keys pass the program's filter first. (A
            # press on the free surface would start the system's move loop,
            # which takes Escape for itself.)
            session.click(win[0] + win[2] // 2, win[1] + win[3] // 2)
            time.sleep(0.3)
            session.key("Escape")
            e2e.wait_until(lambda: session.window() is None, 5, what="Escape to hide the window")
            if not session.alive():
                raise Failure("Escape ended the program")

        def shown(what):
            back = e2e.wait_until(session.window, 5, what=what)
            if back != win:
                raise Failure(f"{what}: the window is back at {back}, it was at {win}")

        def escape_and_menu():
            hide()
            x, y, w, h = session.open_menu("tray-menu")
            session.click(x + w // 2, y + h // 4)  # the upper of the two entries
            shown("the menu's first entry to show the window")
            session.screenshot("shown-by-menu")

        def escape_and_double_click():
            hide()
            cx, cy = session.centre()
            session.move(cx, cy)
            session.x("xdotool", "click", "--repeat", "2", "--delay", "120", "1")
            shown("a double click on the icon to show the window")

        def exit_entry():
            x, y, w, h = session.open_menu("tray-menu-exit")
            session.click(x + w // 2, y + h * 3 // 4)  # the lower entry
            code = session.wait_exit(10)
            if code != 0:
                raise Failure(f"zimbrel.exe exited with {code} after 退出")
            e2e.wait_until(lambda: session.tray.icon() is None, 10, what="the icon to leave the tray")

        checks = [
            ("Escape hides; the menu's 显示主窗口 shows the window", escape_and_menu),
            ("Escape hides; a double click on the icon shows the window", escape_and_double_click),
            ("退出 ends the program and takes the icon away", exit_entry),
        ]
        code = e2e.run(checks)
        if code != 0:
            print(session.log()[-4000:], file=sys.stderr)
            return code

    # A second start: under Wine an icon docked again takes no clicks, so
    # nothing that needs clicks may follow this.
    with TraySession(args.exe, args.portal, args.out + "/again", args.prefix) as session:

        def taskbar_created():
            before = session.tray.icon(with_id=True)[4]
            lost = session.wine(ours.shell_check, "lose", str(TRAY_ID), check=False).stdout.decode()
            if "lost 1" not in lost:
                raise Failure(f"the icon could not be taken out: {lost!r}")
            # The broadcast returned once the program had added its icon
            # again: a new window of Wine's docks in the tray.
            e2e.wait_until(lambda: (session.tray.icon(with_id=True) or [0] * 5)[4] not in (0, before), 10,
                                  what="a new icon to dock")
            session.screenshot("docked-again")
            print(f"docked again at {session.tray.icon()}")

        code = e2e.run([("the icon Explorer lost is back after TaskbarCreated", taskbar_created)])
        if code != 0:
            print(session.log()[-4000:], file=sys.stderr)
        return code


if __name__ == "__main__":
    sys.exit(main())
