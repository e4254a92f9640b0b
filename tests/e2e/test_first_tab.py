"""The program starts on a real display: the sky-blue frame, the caption
buttons, the active first tab, and the game centre page of the demo portal
rendered in the page area; the web engine's cache in the program's folder."""

import sys

import zimbrel_e2e as e2e
from zimbrel_e2e import FRAME, LIGHT, Failure, Window


def main():
    args = e2e.arguments(__doc__)
    with e2e.Session(args.binary, args.portal, args.out, args.display) as session:
        win = Window(session.wait_window())
        print(f"main window at {win.x},{win.y} size {win.w}x{win.h}", flush=True)

        try:
            shot = e2e.wait_game_centre(session, win)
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
            e2e.check_caption_buttons(shot, win)

        def active_tab():
            seen = win.on(shot, 100, 50, 209, 78)
            same = seen.match(e2e.bitmap(142), ignore=FRAME)
            if same < 0.8:  # the title is drawn over the picture
                raise Failure(f"tab button (100, 50)-(209, 78) matches the active picture at only {same:.1%}")
            if seen.share(LIGHT) < 0.6:
                raise Failure(f"tab button fill RGB{LIGHT} covers only {seen.share(LIGHT):.1%}")

        def page():
            measures, ok = e2e.game_centre(win.on(shot, *win.page_area()))
            if not ok:
                raise Failure("the page area does not show the game centre: " + e2e.describe(measures))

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
