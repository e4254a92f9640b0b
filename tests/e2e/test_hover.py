"""The caption buttons' hover image: the pointer resting on the close button
gives it the focus picture within a tick of the 200 ms hover timer, and
leaving it brings the normal picture back; another program's window over the
button keeps it from hovering and leaves a page's text field its focus; a
press on a navigation link opens its tab and the window then follows a drag."""

import os
import subprocess
import sys
import time

import zimbrel_e2e as e2e
from test_keyboard import search_field
from zimbrel_e2e import WARM, Failure, Window


def main():
    args = e2e.arguments(__doc__)
    with e2e.Session(args.binary, args.portal, args.out, args.display) as session:
        win = Window(session.wait_window())
        e2e.wait_game_centre(session, win)
        W = win.w
        close = (W - 40, 0, W - 6, 22)

        def picture(shot):
            seen = win.on(shot, *close)
            return {n: seen.match(e2e.bitmap(n)) for n in (130, 131)}

        def shows(number, name, timeout=5):
            def probe():
                shot = session.screenshot(name)
                scores = picture(shot)
                return scores[number] >= 0.98 and scores[number] > max(v for k, v in scores.items() if k != number)
            start = time.monotonic()
            e2e.wait_until(probe, timeout, interval=0.1, what=f"bitmap {number} on the close button")
            print(f"bitmap {number} on the close button after {time.monotonic() - start:.2f} s", flush=True)

        def hover():
            session.move(win.x + W - 23, win.y + 11)
            shows(130, "hover")

        def leave():
            session.move(win.x + W // 2, win.y + 40)
            shows(131, "left")

        def covered():
            left, top, right, bottom = win.page_area()

            def page(image):
                return win.on(image, left, top, right, bottom)

            field = search_field(page(session.screenshot("before-covered")))
            if field is None:
                raise Failure("no search field on the page")
            session.click(win.x + left + field[0], win.y + top + field[1])
            session.key("x")
            session.wait_screen("typed", lambda image: page(image).count(WARM, 6) < 20, 10)
            # A plain window of another program over the close button's right half.
            cover = subprocess.Popen(["xlogo", "-geometry", f"60x40+{win.x + W - 23}+{win.y}"],
                                     env=dict(os.environ, DISPLAY=session.display))
            try:
                e2e.wait_until(lambda: session.windows_named("xlogo"), 5, what="the covering window")
                session.move(win.x + W - 12, win.y + 11)
                time.sleep(1.0)  # five ticks of the hover timer
                seen = win.on(session.screenshot("covered"), W - 40, 0, W - 23, 22)
                normal, hover = (e2e.bitmap(n).crop(0, 0, 17, 22) for n in (131, 130))
                if seen.match(normal) < 0.98 or seen.match(hover) >= seen.match(normal):
                    raise Failure("the close button changed its picture under another window")
            finally:
                # Off the button before the cover goes: a tick with the pointer on the bare
                # button would rightly give it the focus.
                session.move(win.x + left + field[0], win.y + top + field[1] + 60)
                cover.terminate()
                cover.wait()
            # The field still has the focus: a BackSpace brings the games back.
            time.sleep(0.5)
            session.key("BackSpace")
            try:
                session.wait_screen("field-kept", lambda image: page(image).count(WARM, 6) >= 20, 10)
            except Failure:
                raise Failure("the page's text field lost the focus while the button was covered") from None

        def link_then_drag():
            x0, y0 = win.x, win.y
            session.press(x0 + 125, y0 + 25)  # "首页": opens its tab, then the move follows the pointer
            for step in range(1, 6):
                session.move(x0 + 125 + 12 * step, y0 + 25 + 8 * step)
                time.sleep(0.05)
            session.release(x0 + 185, y0 + 65)
            moved = e2e.wait_until(lambda: (lambda r: r if (r[0], r[1]) != (x0, y0) else None)(session.window()), 10,
                                   what="the window to move")
            if (moved[0] - x0, moved[1] - y0) != (60, 40):
                raise Failure(f"the window moved by {(moved[0] - x0, moved[1] - y0)}, not (60, 40)")
            shot = session.screenshot("after-drag")
            moved_win = Window(moved)
            second_tab = moved_win.on(shot, 210, 50, 319, 78)
            if second_tab.share(e2e.LIGHT) < 0.5:
                raise Failure("no active second tab after the press on the link")

        return e2e.run([
            ("the close button shows its hover picture while the pointer rests on it", hover),
            ("and its normal picture once the pointer has left", leave),
            ("under another program's window it shows no hover picture and takes no focus", covered),
            ("a press on a link opens its tab and the window follows the drag", link_then_drag),
        ])


if __name__ == "__main__":
    sys.exit(main())
