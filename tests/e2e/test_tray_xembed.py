"""The notification-area icon where the desktop has only an XEmbed tray: with
no StatusNotifierWatcher on the bus the icon docks into the tray; a single
click on it does nothing, a double click brings back the window Escape hid; a
watcher that appears takes the icon over, and when it goes the icon docks
again; a right click opens the menu, which its release leaves open and whose
"退出" ends the program."""

import os
import sys

import zimbrel_e2e as e2e
from test_tray import (Helper, SessionBus, Watcher, main_window_id, map_state, top_level_windows,
                       wait_helpers_gone, wait_menu)
from zimbrel_e2e import Failure, Window

PANEL = (1220, 960, 40, 40)  # where the tray shows its icons, away from the window


def main():
    args = e2e.arguments(__doc__, {"watcher": "the sni_watcher helper", "tray": "the xembed_tray helper"})

    bus = SessionBus()
    watcher = Watcher(args.watcher)
    xvfb = tray = None
    try:
        bus.start()
        display = args.display
        if not display:
            xvfb = e2e.Xvfb()
            display = xvfb.start()
        tray = Helper([args.tray, str(PANEL[0]), str(PANEL[1])], env=dict(os.environ, DISPLAY=display, NO_AT_BRIDGE="1"))
        tray.start()
        with e2e.Session(args.binary, args.portal, args.out, display) as session:
            return run_checks(session, watcher, tray)
    finally:
        for helper in (tray, watcher, bus, xvfb):
            if helper is not None:
                helper.stop()


def run_checks(session, watcher, tray):
    win = Window(session.wait_window())
    normal = (win.x, win.y, win.w, win.h)
    main = main_window_id(session, normal)  # the menu is a window of the program too
    icon = (PANEL[0] + PANEL[2] // 2, PANEL[1] + PANEL[3] // 2)
    name = f"org.kde.StatusNotifierItem-{session.app.pid}-1"

    def docked(line):
        return line.startswith("docked ")

    def docks():
        # Docked is not yet shown: the picture tells that the icon is on the
        # panel, where it takes clicks.
        tray.wait_line(docked, 20, "the icon to dock")
        def colours(image):
            return len(set(image.crop(PANEL[0], PANEL[1], PANEL[0] + PANEL[2], PANEL[1] + PANEL[3]).pixels()))
        try:
            session.wait_screen("docked", lambda image: colours(image) >= 8, timeout=5)
        except Failure:
            raise Failure(f"the tray shows no picture: {colours(e2e.Image.from_png(session.shots[-1]))} "
                          "colours in its panel") from None

    def hide():
        if session.window() is None:
            return  # hidden by the check before
        session.move(600, 40)  # over the window's free surface, which gets the keys
        session.key("Escape")
        e2e.wait_until(lambda: session.window() is None, 5, what="Escape to hide the window")

    def click_does_nothing():
        hide()
        session.click(*icon)
        # The program handles the icon's events in order: once the menu of the
        # right press that follows is open, the click has had its effect.
        before = set(top_level_windows(session))
        session.press(*icon, button=3)
        menu = wait_menu(session, icon, before)
        mapped = map_state(session, main)
        session.key("Escape")
        e2e.wait_until(lambda: menu not in top_level_windows(session).values(), 5, what="the menu to close")
        session.release(*icon, button=3)
        if mapped != "IsUnMapped":
            raise Failure(f"after a single click on the icon the window's map state is {mapped}")

    def double_click_shows_window():
        hide()
        session.move(*icon)
        session.x("xdotool", "click", "--repeat", "2", "--delay", "80", "1")
        try:
            e2e.wait_until(lambda: session.window() == normal, 5, what="the window back")
        except Failure:
            raise Failure(f"after a double click on the icon the window is at {session.window()}, "
                          f"expected {normal}") from None

    def watcher_takes_over():
        watcher.start()
        tray.wait_line(lambda line: line == "undocked", 10, "the icon to leave the XEmbed tray")
        registered = f"registered {name} /StatusNotifierItem"
        watcher.wait_line(lambda line: line == registered, 10, f"the line '{registered}'")

    def docks_again():
        watcher.stop()
        docks()

    def menu_exits():
        before = set(top_level_windows(session))
        # A click as a person makes it: the menu opens at the press, and the
        # release that follows must leave it open.
        session.move(*icon)
        session.x("xdotool", "mousedown", "3", "sleep", "0.1", "mouseup", "3")
        x, y, w, h = wait_menu(session, icon, before)
        session.screenshot("menu")
        session.click(x + w // 2, y + h * 3 // 4)  # the second entry, "退出"
        code = session.wait_exit(10)
        wait_helpers_gone(session)
        if code != 0:
            raise Failure(f"the program exited with {code}")
        tray.wait_line(lambda line: line == "undocked", 5, "the icon to leave the tray")

    code = e2e.run([
        ("with no watcher the icon docks into the XEmbed tray", docks),
        ("a single click on the icon leaves the window Escape hid hidden", click_does_nothing),
        ("a double click on the icon brings the window back", double_click_shows_window),
        ("a watcher that appears takes the icon over", watcher_takes_over),
        ("when the watcher goes the icon docks again", docks_again),
        ("a right click opens the menu, which stays open when the button comes up; its 退出 ends the program",
         menu_exits),
    ])
    if code != 0:
        print(session.log()[-4000:], file=sys.stderr)
    return code


if __name__ == "__main__":
    sys.exit(main())
