"""The program starts on a real display: the sky-blue frame, the caption
buttons, the active first tab, and the game centre page of the demo portal
rendered in the page area; the web engine's cache in the program's folder."""

import sys

import zimbrel_e2e as e2e
from zimbrel_e2e import ACCENT, FRAME, LIGHT, WARM, WHITE, Failure, Window

LINE = (10, 152, 222)  # the separators between the caption buttons (bitmap 134)


def game_centre(page):
    """How far a page-area picture looks like the game centre page; a dict of
    measures and whether all are met. The page has a sky-blue header band 52
    pixels high, a light background with white cards, the deep-blue heading
    and the orange blocks of the first game's card."""
    header = page.crop(0, 2, page.width, 50)
    body = page.crop(0, 60, page.width, page.height)
    measures = {
        "header sky share": (header.share(FRAME), 0.6),
        "body light share": (body.share(LIGHT), 0.2),
        "body white share": (body.share(WHITE, 0), 0.08),
        "accent pixels": (body.count(ACCENT, 12), 30),
        "orange block pixels": (body.count(WARM, 6), 200),
    }
    return measures, all(value >= least for value, least in measures.values())


def describe(measures):
    return ", ".join(f"{name} {value:.3g} (least {least})" for name, (value, least) in measures.items())


def main():
    args = e2e.arguments(__doc__)
    with e2e.Session(args.binary, args.portal, args.out, args.display) as session:
        win = Window(session.wait_window())
        print(f"main window at {win.x},{win.y} size {win.w}x{win.h}", flush=True)

        def loaded(image):
            return game_centre(win.on(image, *win.page_area()))[1]

        try:
            shot = session.wait_screen("first-tab", loaded, timeout=30)
        except Failure:
            shot = e2e.Image.from_png(session.shots[-1])  # checked below all the same, to say what is wrong
        W, H = win.w, win.h

        def frame():
            # Bands of the window's own surface that nothing covers: above the
            # page between the links and the clear-cache link, and below it
            # between the two texts.
            for name, rect in (("top band", (290, 0, W - 190, 50)), ("bottom band", (130, H - 31, W - 130, H))):
                share = win.on(shot, *rect).share(FRAME)
                if share < 0.98:
                    raise Failure(f"{name} {rect}: only {share:.1%} of the pixels are RGB{FRAME}")

        def caption_buttons():
            # Minimize, maximize and close at W - 110 + 35 i, each its normal or
            # its focus (hover) picture; the separators in the gaps.
            for i, (name, normal, focus) in enumerate((("minimize", 139, 138), ("maximize", 136, 135),
                                                       ("close", 131, 130))):
                left = W - 110 + 35 * i
                seen = win.on(shot, left, 0, left + 34, 22)
                best = max(seen.match(e2e.bitmap(normal), ignore=FRAME), seen.match(e2e.bitmap(focus), ignore=FRAME))
                if best < 0.98:
                    raise Failure(f"{name} button at ({left}, 0): matches its bitmaps at only {best:.1%}")
            for left in (W - 76, W - 41):
                share = win.on(shot, left, 0, left + 1, 19).share(LINE)
                if share < 0.95:
                    raise Failure(f"separator at x {left}: only {share:.1%} RGB{LINE}")

        def active_tab():
            seen = win.on(shot, 100, 50, 209, 78)
            same = seen.match(e2e.bitmap(142), ignore=FRAME)
            if same < 0.8:  # the title is drawn over the picture
                raise Failure(f"tab button (100, 50)-(209, 78) matches the active picture at only {same:.1%}")
            if seen.share(LIGHT) < 0.6:
                raise Failure(f"tab button fill RGB{LIGHT} covers only {seen.share(LIGHT):.1%}")

        def page():
            measures, ok = game_centre(win.on(shot, *win.page_area()))
            if not ok:
                raise Failure("the page area does not show the game centre: " + describe(measures))

        def cache_folder():
            folder = session.home / "cache" / e2e.APP_CLASS
            if not folder.is_dir():
                raise Failure(f"no web cache folder at {folder}")

        code = e2e.run([
            ("sky-blue frame on the window's free surface", frame),
            ("caption buttons at the top right", caption_buttons),
            ("active tab button", active_tab),
            ("game centre page in the page area", page),
            ("web engine cache in the program's own folder", cache_folder),
        ])
        if code != 0:
            print(session.log()[-4000:], file=sys.stderr)
        return code


if __name__ == "__main__":
    sys.exit(main())
