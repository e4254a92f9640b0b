"""The Windows program's window under Wine, at the system DPI --dpi (96 by
default; 144 and 192 set the prefix's LogPixels on a screen that much
larger): it opens at the layer's size times the scale in physical pixels,
with its chrome drawn as on Linux (background, logo, status bar, size grip,
the caption buttons from the art for the scale, first tab, the links in
their colour at the same client positions as the headless host's picture of
the same window at the same DPI), the minimize button iconifies it and the
window manager brings it back, maximize fills the work area and restore
gives the rectangle back, a press on the free surface moves it, the right
and bottom edges resize it from their outermost physical pixels (the
system's own loops) and the layout follows, and the close button asks
first: Cancel keeps the program, OK ends it; the close button shows its
hover picture under the pointer. With --shell-check, at a DPI
above 96: told it moved to a monitor of another DPI (WM_DPICHANGED), the
window takes the rectangle the system suggests and is drawn, sized and
resized at the new scale."""

import argparse
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import zimbrel_wine as wine
from zimbrel_wine import Failure, Image, Window, e2e

CLOSE_TITLE = "登录器"
LINK_TEXT = (167, 237, 247)  # TEXT_COLOR of the links
# Client rectangles of the chrome in the layer's pixels, from the left and
# top edges (the caption buttons are checked against their pictures at the
# right edge).
LOGO = (0, 0, 100, 78)
NAV_LINKS = (100, 0, 300, 40)
FIRST_TAB = (100, 50, 210, 78)


def snapshot(binary, dpi):
    """The headless host's picture of the main window at `dpi`, as the layer draws it."""
    with tempfile.TemporaryDirectory() as tmp:
        path = Path(tmp) / "snapshot.png"
        subprocess.run([binary, str(path), str(dpi)], check=True, capture_output=True, timeout=60)
        return Image.from_png(path)


def ink_box(image, colour, tolerance):
    """The bounding box of the pixels near `colour`, and their count."""
    xs, ys = [], []
    for y in range(image.height):
        for x in range(image.width):
            if e2e.near(image.pixel(x, y), colour, tolerance):
                xs.append(x)
                ys.append(y)
    if not xs:
        return None, 0
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1), len(xs)


def main():
    args, rest = wine.arguments(__doc__)
    extra = argparse.ArgumentParser(add_help=False)
    extra.add_argument("--snapshot", required=True, help="zimbrel-snapshot, the layer on the headless host")
    extra.add_argument("--dpi", type=int, default=96, help="the system's DPI")
    extra.add_argument("--shell-check", help="win32_shell_check.exe, which sends WM_DPICHANGED")
    ours = extra.parse_args(rest)
    dpi = ours.dpi
    scale = {"dpi": dpi}  # the window's: another once it moved to another monitor

    def d(v):
        """A layer figure in physical pixels at the window's scale."""
        return e2e.device(v, scale["dpi"] / 96)

    def layer(v):
        return round(v * 96 / scale["dpi"])

    def box(rect):
        return tuple(d(v) for v in rect)

    expected = snapshot(ours.snapshot, dpi)
    with wine.WineSession(args.exe, args.portal, args.out, args.prefix, dpi=dpi) as session:
        state = {"win": Window(session.wait_window())}

        def buttons_drawn(image, w, maximized=False):
            """Whether the caption buttons show at the window's right edge:
            the layout followed the window's size."""
            try:
                e2e.check_caption_buttons(image, w, maximized, scale["dpi"] / 96)
            except Failure:
                return False
            return True

        def shot_of(name, w, maximized=False):
            """A screenshot once the window shows its caption buttons at its right edge."""
            try:
                return session.wait_screen(name, lambda image: buttons_drawn(image, w, maximized), timeout=10)
            except Failure:
                e2e.check_caption_buttons(Image.from_png(session.shots[-1]), w, maximized, scale["dpi"] / 96)
                raise

        def chrome():
            w = state["win"]
            print(f"     window {w.w} x {w.h} physical pixels at {dpi} DPI; the layer's picture "
                  f"{expected.width} x {expected.height}", flush=True)
            # The layer sizes the dialog from the font's metrics, which differ
            # between the two systems' rasterizers: what lies along the top
            # and left edges is compared as it is, what lies along the right
            # and bottom edges from those edges.
            if w.w != expected.width:
                raise Failure(f"window {w.w} wide, the layer's picture at {dpi} DPI {expected.width}")
            shot = shot_of("chrome", w)
            H, EW, EH = w.h, expected.width, expected.height
            regions = (
                ("logo", box(LOGO), box(LOGO)),
                ("status bar", (0, H - d(30), d(18), H), (0, EH - d(30), d(18), EH)),
                ("size grip", (w.w - d(12), H - d(12), w.w, H), (EW - d(12), EH - d(12), EW, EH)),
                ("caption buttons", (w.w - d(110), 0, w.w, d(22)), (EW - d(110), 0, EW, d(22))),
            )
            for name, seen_rect, want_rect in regions:
                score = w.on(shot, *seen_rect).match(expected.crop(*want_rect))
                print(f"     {name}: {score:.1%} equal to the layer's picture", flush=True)
                if score < 0.98:
                    raise Failure(f"the {name} at {seen_rect} matches the layer's picture at only {score:.1%}")
            if w.on(shot, d(300), d(45), d(700), d(50)).share(e2e.FRAME) < 0.99:
                raise Failure("the background is not the sky blue")
            # The first tab: its frame and fill as the layer draws them; its
            # text only roughly (the rasterizers differ).
            score = w.on(shot, *box(FIRST_TAB)).match(expected.crop(*box(FIRST_TAB)), tolerance=40)
            if score < 0.9:
                raise Failure(f"the first tab matches the layer's picture at only {score:.1%}")
            # Links: drawn in their colour, over the same client rectangles.
            W = layer(w.w)
            clear_cache = box((W - 180, 0, W - 110, 30))
            for name, rect in (("navigation links", box(NAV_LINKS)), ("clear-cache link", clear_cache)):
                seen_box, seen_count = ink_box(w.on(shot, *rect), LINK_TEXT, 24)
                want_box, want_count = ink_box(expected.crop(*rect), LINK_TEXT, 24)
                if seen_box is None or seen_count < want_count // 3:
                    raise Failure(f"the {name}: {seen_count} pixels of RGB{LINK_TEXT}, the layer's picture has "
                                  f"{want_count}")
                off = max(abs(a - b) for a, b in zip(seen_box, want_box))
                if off > d(4):
                    raise Failure(f"the {name} are drawn over {seen_box}, the layer's picture over {want_box}")

        def hover():
            w = state["win"]
            W = layer(w.w)
            session.move(w.x + d(W - 40 + 17), w.y + d(11))
            art = e2e.art_scale(scale["dpi"] / 96)

            def lit(image):
                seen = w.on(image, d(W - 40), 0, d(W - 40 + 34), d(22))
                return seen.match(e2e.bitmap(130, art), ignore=e2e.FRAME) >= 0.98
            try:
                session.wait_screen("hover", lit, timeout=5)
            except Failure:
                raise Failure("the close button does not show its hover picture under the pointer") from None
            finally:
                session.move(w.x + d(400), w.y + d(30))

        def minimize_and_restore():
            w = state["win"]
            ids = session.main_ids(visible=True)
            session.click(w.x + d(layer(w.w) - 110 + 17), w.y + d(11))
            e2e.wait_until(lambda: session.window() is None, 5, what="the window to be iconified")
            state_prop = session.x("xprop", "-id", ids[0], "WM_STATE", check=False).stdout
            if "Iconic" not in state_prop:
                raise Failure(f"the window is gone but not iconified: {state_prop.strip()}")
            session.x("xdotool", "windowactivate", ids[0], check=False)
            back = e2e.wait_until(session.window, 5, what="the window to come back")
            if back != (w.x, w.y, w.w, w.h):
                raise Failure(f"restored at {back}, expected {(w.x, w.y, w.w, w.h)}")
            shot_of("restored", w)

        def wait_rect(expected_rect, what):
            try:
                return Window(e2e.wait_until(lambda: session.window() == expected_rect and session.window(), 5,
                                             what=what))
            except Failure:
                raise Failure(f"{what}: window at {session.window()}, expected {expected_rect}") from None

        def maximize_and_restore():
            w = state["win"]
            session.click(w.x + d(layer(w.w) - 75 + 17), w.y + d(11))
            full = wait_rect(wine.work_area(session), "maximized window (the work area)")
            shot_of("maximized", full, maximized=True)
            session.click(full.x + d(layer(full.w) - 75 + 17), full.y + d(11))
            state["win"] = wait_rect((w.x, w.y, w.w, w.h), "restored window")

        def drag(start, offset):
            """Presses, holds a moment, moves in steps, releases: a person's
            drag. Without the moment, the release is in the system's queue
            before the program starts the move, and it starts none."""
            x, y = start
            session.press(x, y)
            time.sleep(0.3)
            for step in (0.25, 0.5, 1.0):
                session.move(x + round(offset[0] * step), y + round(offset[1] * step))
            session.release(x + offset[0], y + offset[1])

        def move():
            w = state["win"]
            drag((w.x + d(400), w.y + d(30)), (d(120), d(90)))  # between the links and the clear-cache link
            state["win"] = wait_rect((w.x + d(120), w.y + d(90), w.w, w.h), "moved window")
            shot_of("moved", state["win"])

        def resize():
            w = state["win"]
            drag((w.x + w.w - 1, w.y + w.h // 2), (d(70), 0))  # the outermost physical column
            w = wait_rect((w.x, w.y, w.w + d(70), w.h), "window wider")
            drag((w.x + w.w // 2, w.y + w.h - 1), (0, d(50)))  # the outermost physical row
            w = wait_rect((w.x, w.y, w.w, w.h + d(50)), "window taller")
            state["win"] = w
            shot_of("resized", w)  # the caption buttons followed the right edge

        def another_monitor():
            w = state["win"]
            new = {144: 96, 192: 144}[dpi]  # a smaller window: it fits the screen
            said = session.wine(ours.shell_check, "dpi", str(new), check=False).stdout.decode().strip()
            if said != f"dpi {dpi} {new}":
                raise Failure(f"win32_shell_check dpi {new} said {said!r}")
            scale["dpi"] = new
            # The suggested rectangle: the size scaled (MulDiv, halves up).
            size = tuple((2 * v * new + dpi) // (2 * dpi) for v in (w.w, w.h))
            w = session.wait_size(size, f"the window at {new} DPI")
            state["win"] = w
            shot_of("other-monitor", w)
            drag((w.x + w.w - 1, w.y + w.h // 2), (d(40), 0))
            state["win"] = wait_rect((w.x, w.y, w.w + d(40), w.h), "window wider at the new DPI")

        def close_button():
            e2e.check_close_box(session, state["win"], CLOSE_TITLE, scale["dpi"] / 96)

        checks = [
            ("the window opens at its size for the scale with its chrome, drawn as the layer draws it", chrome),
            ("the close button lights under the pointer, where it is drawn", hover),
            ("the minimize button iconifies, the window manager restores", minimize_and_restore),
            ("maximize fills the work area and restore gives the rectangle back", maximize_and_restore),
            ("a press on the free surface moves the window", move),
            ("the right and bottom edges resize the window from their outermost pixels and the layout follows",
             resize),
        ]
        if ours.shell_check and dpi != 96:
            checks.append(("on a monitor of another DPI it is sized, drawn and resized at that scale",
                           another_monitor))
        checks.append(("the close button asks: Cancel keeps the program, OK ends it", close_button))
        code = e2e.run(checks)
        if code != 0:
            print(session.log()[-4000:], file=sys.stderr)
        return code


if __name__ == "__main__":
    sys.exit(main())
