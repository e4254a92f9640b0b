"""The window's own behaviour on a real display: a press on its free surface
moves it, presses on its right and bottom edges resize it (and the layout
follows), the maximize button fills the work area and gives the rectangle back,
and the close button asks first: Cancel keeps the program, OK ends it."""

import sys

import zimbrel_e2e as e2e
from zimbrel_e2e import Window

BOX_TITLE = "登录器"


def main():
    args = e2e.arguments(__doc__)
    with e2e.Session(args.binary, args.portal, args.out, args.display) as session:
        win = Window(session.wait_window())
        e2e.wait_game_centre(session, win)
        state = {"win": win}

        def move():
            w = state["win"]
            session.drag((w.x + 400, w.y + 30), (120, 90))  # between the links and the clear-cache link
            state["win"] = session.wait_rect((w.x + 120, w.y + 90, w.w, w.h), "moved window")

        def resize():
            w = state["win"]
            session.drag((w.x + w.w - 1, w.y + w.h // 2), (70, 0))  # the right edge's one free column
            w = session.wait_rect((w.x, w.y, w.w + 70, w.h), "window wider")
            session.drag((w.x + w.w // 2, w.y + w.h - 2), (0, 50))  # the bottom band
            w = session.wait_rect((w.x, w.y, w.w, w.h + 50), "window taller")
            state["win"] = w
            e2e.wait_laid_out(session, w, "resized")

        def maximize_and_restore():
            w = state["win"]
            session.click(w.x + w.w - 75 + 17, w.y + 11)
            # The work area of a screen without panels is the whole screen.
            full = session.wait_rect((0, 0) + e2e.SCREEN, "maximized window")
            e2e.wait_laid_out(session, full, "maximized", maximized=True)
            session.click(full.w - 75 + 17, 11)
            state["win"] = session.wait_rect((w.x, w.y, w.w, w.h), "restored window")

        def close_button():
            e2e.check_close_box(session, state["win"], BOX_TITLE)

        code = e2e.run([
            ("a press on the free surface moves the window", move),
            ("the right and bottom edges resize the window and the layout follows", resize),
            ("maximize fills the work area and restore gives the rectangle back", maximize_and_restore),
            ("the close button asks: Cancel keeps the program, OK ends it", close_button),
        ])
        if code != 0:
            print(session.log()[-4000:], file=sys.stderr)
        return code


if __name__ == "__main__":
    sys.exit(main())
