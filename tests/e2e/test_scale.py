"""The program on a display at scale 2: on X11 with GDK_SCALE=2 (--wayland:
a native Wayland client of weston with an output of scale 2). Everything is
twice the size in device pixels; the caption buttons show the pictures drawn
for 2x (not the 1x ones doubled); the right and the bottom edges resize the
window from their outermost device pixels; maximize and restore, a link and
the close button work where they are drawn. On weston, skipped without it."""

import sys

import zimbrel_e2e as e2e
from zimbrel_e2e import FRAME, Failure, Image, SessionBus, Window

SCALE = 2


def doubled(image):
    """A picture with each pixel made a SCALE x SCALE block."""
    rows = []
    for y in range(image.height):
        row = image.rgb[3 * y * image.width:3 * (y + 1) * image.width]
        wide = b"".join(row[i:i + 3] * SCALE for i in range(0, len(row), 3))
        rows += [wide] * SCALE
    return Image(image.width * SCALE, image.height * SCALE, b"".join(rows))


def main():
    args = e2e.arguments(__doc__, flags={"wayland": "on weston instead of X11"})
    wayland = args.wayland
    bus = SessionBus() if wayland else None
    try:
        if bus is not None:
            bus.start()
        with e2e.Session(args.binary, args.portal, args.out, wayland=wayland, bus=bus,
                         scale=SCALE) as session:
            code = run_checks(session)
            if code != 0:
                print(session.log()[-4000:], file=sys.stderr)
            return code
    finally:
        if bus is not None:
            bus.stop()


def run_checks(session):
    S = SCALE
    state = {"win": Window(session.wait_window())}

    def sized():
        win = state["win"]
        if win.w % S or win.h % S or not 800 * S <= win.w <= 1200 * S:
            raise Failure(f"the window is {win.w} x {win.h} device pixels: not the layer's size times {S}")
        page = (-S, 78 * S, win.w - S, win.h - 32 * S)  # the page area, in device pixels
        session.wait_screen("start", lambda image: e2e.game_centre(win.on(image, *page))[1], timeout=40)

    def pictures_at_2x():
        win = state["win"]
        shot = session.screenshot("caption")
        e2e.check_caption_buttons(shot, win, scale=S)
        # Drawn from the 2x art, not the 1x pictures doubled.
        W = win.w // S
        for i, (name, normal) in enumerate((("minimize", 139), ("maximize", 136), ("close", 131))):
            left = (W - 110 + 35 * i) * S
            seen = shot.crop(win.x + left, win.y, win.x + left + 34 * S, win.y + 22 * S)
            coarse = seen.match(doubled(e2e.bitmap(normal)), ignore=FRAME)
            print(f"     {name}: {coarse:.1%} like the 1x picture doubled", flush=True)
            if coarse > 0.9:
                raise Failure(f"the {name} button is the 1x picture doubled ({coarse:.1%} like it)")

    def right_edge():
        w = state["win"]
        session.drag((w.x + w.w - 1, w.y + w.h // 2), (70 * S, 0))  # the outermost device column
        state["win"] = session.wait_rect((w.x, w.y, w.w + 70 * S, w.h), "window wider")

    def bottom_edge():
        w = state["win"]
        session.drag((w.x + w.w // 2, w.y + w.h - 1), (0, 50 * S))  # the outermost device row
        w = session.wait_rect((w.x, w.y, w.w, w.h + 50 * S), "window taller")
        state["win"] = w
        session.screenshot("resized")

    def maximize_and_restore():
        w = state["win"]
        W = w.w // S
        session.click(w.x + (W - 75 + 17) * S, w.y + 11 * S)
        full = session.wait_size(session.weston.work_area[2:] if session.weston else session.screen_size,
                                 "maximized window", timeout=10)
        e2e.check_caption_buttons(session.screenshot("maximized"), full, maximized=True, scale=S)
        Wm = full.w // S
        session.click(full.x + (Wm - 75 + 17) * S, full.y + 11 * S)
        state["win"] = session.wait_size((w.w, w.h), "restored window", timeout=10)

    def link():
        w = state["win"]
        session.click(w.x + 125 * S, w.y + 25 * S)  # "首页" opens its tab
        def second_tab(image):
            return w.on(image, 210 * S, 50 * S, 319 * S, 78 * S).share(e2e.LIGHT) > 0.5
        try:
            session.wait_screen("link", second_tab, timeout=10)
        except Failure:
            raise Failure("no active second tab after a click on the link") from None

    def close_button():
        w = state["win"]
        if session.weston is None:
            e2e.check_close_box(session, w, "登录器", S)
            return
        # A Wayland client's box is no X window to find by its title: the
        # program ending on Return says the box was up and took the key (the
        # main window keeps every Return to itself).
        middle = (w.x + w.w // 4, w.y + w.h // 4, w.x + 3 * w.w // 4, w.y + 3 * w.h // 4)
        before = session.screenshot("before-close").crop(*middle)
        session.click(w.x + (w.w // S - 40 + 17) * S, w.y + 11 * S)
        session.wait_screen("close-box", lambda image: image.crop(*middle).changes(before) is not None, 5)
        session.key("Return")
        code = session.wait_exit(10)
        if code != 0:
            raise Failure(f"the program exited with {code} after OK")

    return e2e.run([
        ("the window is the layer's size in device pixels times the scale, with its page", sized),
        ("the caption buttons show their 2x pictures", pictures_at_2x),
        ("the right edge resizes from its outermost device column", right_edge),
        ("the bottom edge resizes from its outermost device row", bottom_edge),
        ("maximize fills the work area and restore gives the size back", maximize_and_restore),
        ("a link opens its tab", link),
        ("the close button asks, and OK ends the program", close_button),
    ])


if __name__ == "__main__":
    sys.exit(main())
