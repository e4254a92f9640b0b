"""Minimizing under a window manager: the minimize button iconifies the
window, and the window manager gives it back at the same place with its page;
a minimize and restore done by the window manager round-trip as well, and
a window minimized while maximized comes back maximized.
Skipped when no window manager (openbox) is installed."""

import sys

import zimbrel_e2e as e2e
from zimbrel_e2e import Failure, Window


def main():
    args = e2e.arguments(__doc__)
    with e2e.Session(args.binary, args.portal, args.out, args.display, window_manager=True) as session:
        win = Window(session.wait_window())
        e2e.wait_game_centre(session, win)
        ids = session.x("xdotool", "search", "--onlyvisible", "--classname", e2e.APP_CLASS).stdout.split()
        if not ids:
            raise Failure("no main window id")
        main_id = ids[0]
        rect = (win.x, win.y, win.w, win.h)

        def iconic():
            state = session.x("xprop", "-id", main_id, "WM_STATE", check=False).stdout
            return "Iconic" in state

        def restore(what, expected=rect, maximized=False):
            session.x("xdotool", "windowactivate", main_id, check=False)
            back = e2e.wait_until(lambda: session.window(), 5, what=what)
            if back != expected:
                raise Failure(f"{what}: window at {back}, expected {expected}")
            w = Window(back)
            shot = e2e.wait_game_centre(session, w, name=what.replace(" ", "-"), timeout=10)
            e2e.check_caption_buttons(shot, w, maximized)

        def minimize_button():
            session.click(win.x + win.w - 110 + 17, win.y + 11)
            e2e.wait_until(iconic, 5, what="the window to be iconified")
            restore("restored from the button")

        def window_manager_minimize():
            session.x("xdotool", "windowminimize", main_id)
            e2e.wait_until(iconic, 5, what="the window manager to iconify the window")
            restore("restored by the window manager")

        def maximized_minimize():
            # Restored from the taskbar, a window minimized while maximized is maximized again.
            session.click(win.x + win.w - 75 + 17, win.y + 11)
            full = (0, 0) + e2e.SCREEN
            e2e.wait_until(lambda: session.window() == full, 5, what="the window to be maximized")
            session.click(full[2] - 110 + 17, 11)
            e2e.wait_until(iconic, 5, what="the maximized window to be iconified")
            restore("restored maximized", full, maximized=True)

        code = e2e.run([
            ("the minimize button iconifies; activating gives the window back", minimize_button),
            ("the window manager's minimize and restore round-trip", window_manager_minimize),
            ("a maximized window comes back maximized", maximized_minimize),
        ])
        if code != 0:
            print(session.log()[-4000:], file=sys.stderr)
        return code


if __name__ == "__main__":
    sys.exit(main())
