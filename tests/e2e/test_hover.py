"""The caption buttons' hover image: the pointer resting on the close button
gives it the focus picture within a tick of the 200 ms hover timer, and
leaving it brings the normal picture back; a press on a navigation link
opens its tab and the window then follows a drag."""

import sys
import time

import zimbrel_e2e as e2e
from zimbrel_e2e import Failure, Window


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
            ("a press on a link opens its tab and the window follows the drag", link_then_drag),
        ])


if __name__ == "__main__":
    sys.exit(main())
