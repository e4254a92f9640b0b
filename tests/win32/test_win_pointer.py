"""Presses let go outside the Windows program's window, under Wine: the
release still reaches the program. A press on the size grip dragged out of
the window, then a drag on the free surface: the drag moves the window (it
was swallowed: the grip kept the pointer until a release inside). The grip
and quick drags let go outside the window, then a click on the close
button: it asks whether to quit (the window ignored the mouse: each press
went to the grip)."""

import sys
import time

import zimbrel_wine as wine
from zimbrel_wine import Failure, Window, e2e

CLOSE_TITLE = "登录器"
GRIP = 6  # from the right and bottom edges: the grip's middle, clear of the resizing borders


def main():
    args, _ = wine.arguments(__doc__)
    with wine.WineSession(args.exe, args.portal, args.out, args.prefix) as session:
        session.wait_window()

        def drag(start, offset, hold=0.3):
            """As a person drags; with no hold, a quick flick."""
            x, y = start
            session.press(x, y)
            time.sleep(hold)
            for step in (0.25, 0.5, 1.0):
                session.move(x + round(offset[0] * step), y + round(offset[1] * step))
            session.release(x + offset[0], y + offset[1])

        def grip_out():
            w = Window(session.window())
            drag((w.x + w.w - GRIP, w.y + w.h - GRIP), (60, 40))  # let go outside the window
            time.sleep(0.5)
            return Window(session.window())

        def grip_then_drag():
            w = grip_out()
            drag((w.x + 400, w.y + 30), (120, 90))  # between the links and the clear-cache link
            moved = session.wait_rect((w.x + 120, w.y + 90, w.w, w.h), "the drag after the grip to move the window")
            drag((moved.x + 400, moved.y + 30), (-120, -90))
            session.wait_rect((w.x, w.y, w.w, w.h), "the window back")

        def grip_quick_drags_then_close():
            w = grip_out()
            for _ in range(3):
                # Quick flicks from near the bottom right corner, let go outside the window.
                w = Window(session.window())
                drag((w.x + w.w - 60, w.y + w.h - 40), (120, 90), hold=0)
                time.sleep(0.2)
            time.sleep(0.5)
            e2e.check_close_box(session, Window(session.window()), CLOSE_TITLE)

        code = e2e.run([
            ("a press on the grip let go outside, then a drag: the drag moves the window", grip_then_drag),
            ("the grip and quick drags let go outside, then the close button: it asks", grip_quick_drags_then_close),
        ])
        if code != 0:
            session.screenshot("failed")
        return code


if __name__ == "__main__":
    sys.exit(main())
