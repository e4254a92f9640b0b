"""Keys on a real display with a page focused: letters reach the page,
Return never does, and Escape (the boss key) hides the window exactly once."""

import sys
import time

import zimbrel_e2e as e2e
from zimbrel_e2e import WARM, Failure, Window

FIELD_BORDER = (207, 227, 241)  # the search field's border on the game centre


def search_field(page):
    """The middle of the search field in a picture of the page area: the rows
    below the header where its border runs long (its top and bottom edges)."""
    edges = []
    for y in range(52, min(page.height, 160)):
        row = page.crop(0, y, page.width, y + 1)
        xs = [x for x, p in enumerate(row.pixels()) if e2e.near(p, FIELD_BORDER, 4)]
        if len(xs) >= 100:
            edges.append((y, xs[0], xs[-1]))
    if len(edges) < 2:
        return None
    (top, x0, x1), (bottom, _, _) = edges[0], edges[-1]
    return ((x0 + x1) // 2, (top + bottom) // 2)


def main():
    args = e2e.arguments(__doc__)
    with e2e.Session(args.binary, args.portal, args.out, args.display) as session:
        win = Window(session.wait_window())
        e2e.wait_game_centre(session, win)
        left, top, right, bottom = win.page_area()
        state = {}

        def page(image):
            return win.on(image, left, top, right, bottom)

        def typing():
            # Click into the search field, found by its border in the page's top part.
            shot = session.screenshot("before-typing")
            field = search_field(page(shot))
            if field is None:
                raise Failure("no search field on the page")
            session.click(win.x + left + field[0], win.y + top + field[1])
            session.key("x", "y", "z")
            # The page filters its games as it gets the letters: no card is left.
            try:
                state["typed"] = session.wait_screen("typed", lambda image: page(image).count(WARM, 6) < 20, 10)
            except Failure:
                raise Failure("the typed letters did not reach the page (its games are still listed)") from None

        def return_key():
            session.key("Return")
            time.sleep(1.0)  # a submitted search would have written its note by now
            after = session.screenshot("after-return")
            changed = page(state["typed"]).changes(page(after))
            if changed is not None and changed[2] - changed[0] > 3:  # a blinking caret at most
                raise Failure(f"the page changed at {changed} after Return")

        def escape_key():
            session.key("Escape")
            e2e.wait_until(lambda: session.window() is None, 5, what="the window to hide")
            time.sleep(1.0)  # a second delivery of the same press would show it again
            if session.window() is not None:
                raise Failure("the window came back: the Escape press was handled twice")
            if not session.alive():
                raise Failure("the program ended instead of hiding")
            session.screenshot("hidden")

        code = e2e.run([
            ("letters typed into a focused page reach it", typing),
            ("Return never reaches the page", return_key),
            ("Escape in a focused page hides the window once", escape_key),
        ])
        if code != 0:
            print(session.log()[-4000:], file=sys.stderr)
        return code


if __name__ == "__main__":
    sys.exit(main())
