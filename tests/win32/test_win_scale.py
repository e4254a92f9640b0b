"""The Windows program under Wine at a system DPI (--dpi: 96, 144 or 192):
the window's physical size is the layer's times the scale; its chrome's
pixels (logo, status bar, size grip, the caption buttons from the art drawn
for the scale) equal the headless host's picture at the same DPI, the first
tab's nearly; minimize, maximize and restore, the close button, a move, and
the right and bottom edges' resizing from their outermost physical pixels
all work where they are drawn. Told it moved to a monitor of another DPI
(WM_DPICHANGED), the window takes the rectangle the system suggests and is
drawn, sized and used at the new scale."""

import argparse
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import zimbrel_wine as wine
from zimbrel_wine import Failure, Image, Window, e2e

CLOSE_TITLE = "登录器"


def snapshot(binary, dpi):
    """The headless host's picture of the main window at `dpi`."""
    with tempfile.TemporaryDirectory() as tmp:
        path = Path(tmp) / "snapshot.png"
        subprocess.run([binary, str(path), str(dpi)], check=True, capture_output=True, timeout=60)
        return Image.from_png(path)


def main():
    args, rest = wine.arguments(__doc__)
    extra = argparse.ArgumentParser(add_help=False)
    extra.add_argument("--snapshot", required=True, help="zimbrel-snapshot, the layer on the headless host")
    extra.add_argument("--dpi", type=int, required=True, help="the system's DPI")
    extra.add_argument("--shell-check", required=True, help="win32_shell_check.exe, which sends WM_DPICHANGED")
    ours = extra.parse_args(rest)
    dpi = ours.dpi
    scale = {"dpi": dpi}  # the window's, once it moved to another monitor

    def d(v):
        """A layer figure in device pixels, as every host maps it (halves up)."""
        return (2 * v * scale["dpi"] + 96) // 192

    def layer(v):
        return round(v * 96 / scale["dpi"])

    def art():
        return 1 if scale["dpi"] == 96 else 1.5 if scale["dpi"] <= 144 else 2

    expected = snapshot(ours.snapshot, dpi)
    layer_w = layer(expected.width)

    with wine.WineSession(args.exe, args.portal, args.out, args.prefix, dpi=dpi) as session:
        state = {"win": Window(session.wait_window())}

        def buttons_drawn(image, w, maximized=False):
            """Whether the caption buttons at the window's right edge show
            their pictures drawn for the scale: the layout followed its size."""
            W = layer(w.w)
            middle = (149, 148) if maximized else (136, 135)
            for i, (normal, focus) in enumerate(((139, 138), middle, (131, 130))):
                left = d(W - 110 + 35 * i)
                seen = w.on(image, left, 0, left + d(34), d(22))
                if max(seen.match(e2e.bitmap(n, art()), ignore=e2e.FRAME) for n in (normal, focus)) < 0.98:
                    return False
            return True

        def shot_of(name, w, maximized=False):
            try:
                return session.wait_screen(name, lambda image: buttons_drawn(image, w, maximized), timeout=10)
            except Failure:
                raise Failure(f"{name}: the caption buttons at the right edge do not show their {art()}x pictures")

        def size_and_chrome():
            w = state["win"]
            print(f"     window {w.w} x {w.h} physical pixels at {dpi} DPI; the layer's picture "
                  f"{expected.width} x {expected.height}", flush=True)
            if w.w != expected.width:
                raise Failure(f"window {w.w} wide, the layer's picture at {dpi} DPI {expected.width}")
            shot = shot_of("chrome", w)
            H, EH = w.h, expected.height
            regions = (
                ("logo", (0, 0, d(100), d(78)), (0, 0, d(100), d(78))),
                ("status bar", (0, H - d(30), d(18), H), (0, EH - d(30), d(18), EH)),
                ("size grip", (w.w - d(12), H - d(12), w.w, H),
                 (expected.width - d(12), EH - d(12), expected.width, EH)),
                ("caption buttons", (w.w - d(110), 0, w.w, d(22)),
                 (expected.width - d(110), 0, expected.width, d(22))),
            )
            for name, seen_rect, want_rect in regions:
                score = w.on(shot, *seen_rect).match(expected.crop(*want_rect))
                print(f"     {name}: {score:.1%} equal to the layer's picture", flush=True)
                if score < 0.98:
                    raise Failure(f"the {name} at {seen_rect} matches the layer's picture at only {score:.1%}")
            tab = (d(100), d(50), d(210), d(78))
            score = w.on(shot, *tab).match(expected.crop(*tab), tolerance=40)
            if score < 0.9:
                raise Failure(f"the first tab matches the layer's picture at only {score:.1%}")

        def minimize_and_restore():
            w = state["win"]
            ids = session.main_ids(visible=True)
            session.click(w.x + d(layer_w - 110 + 17), w.y + d(11))
            e2e.wait_until(lambda: session.window() is None, 5, what="the window to be iconified")
            session.x("xdotool", "windowactivate", ids[0], check=False)
            back = e2e.wait_until(session.window, 5, what="the window to come back")
            if back != (w.x, w.y, w.w, w.h):
                raise Failure(f"restored at {back}, expected {(w.x, w.y, w.w, w.h)}")

        def wait_rect(expected_rect, what):
            try:
                return Window(e2e.wait_until(lambda: session.window() == expected_rect and session.window(), 5,
                                             what=what))
            except Failure:
                raise Failure(f"{what}: window at {session.window()}, expected {expected_rect}") from None

        def maximize_and_restore():
            w = state["win"]
            session.click(w.x + d(layer_w - 75 + 17), w.y + d(11))
            full = wait_rect(wine.work_area(session), "maximized window (the work area)")
            shot_of("maximized", full, maximized=True)
            W = layer(full.w)
            session.click(full.x + d(W - 75 + 17), full.y + d(11))
            state["win"] = wait_rect((w.x, w.y, w.w, w.h), "restored window")

        def drag(start, offset):
            """A person's drag: press, a moment, moves in steps, release."""
            x, y = start
            session.press(x, y)
            time.sleep(0.3)
            for step in (0.25, 0.5, 1.0):
                session.move(x + round(offset[0] * step), y + round(offset[1] * step))
            session.release(x + offset[0], y + offset[1])

        def move():
            w = state["win"]
            drag((w.x + d(400), w.y + d(30)), (d(120), d(90)))
            state["win"] = wait_rect((w.x + d(120), w.y + d(90), w.w, w.h), "moved window")

        def right_edge():
            w = state["win"]
            drag((w.x + w.w - 1, w.y + w.h // 2), (d(70), 0))  # the outermost physical column
            state["win"] = wait_rect((w.x, w.y, w.w + d(70), w.h), "window wider")

        def bottom_edge():
            w = state["win"]
            drag((w.x + w.w // 2, w.y + w.h - 1), (0, d(50)))  # the outermost physical row
            w = wait_rect((w.x, w.y, w.w, w.h + d(50)), "window taller")
            state["win"] = w
            shot_of("resized", w)

        def another_monitor():
            w = state["win"]
            new = {144: 96, 192: 144}.get(dpi, 144)  # a smaller window: it fits the screen
            said = session.wine(ours.shell_check, "dpi", str(new), check=False).stdout.decode().strip()
            if said != f"dpi {dpi} {new}":
                raise Failure(f"win32_shell_check dpi {new} said {said!r}")
            scale["dpi"] = new
            size = tuple((2 * v * new + dpi) // (2 * dpi) for v in (w.w, w.h))  # the suggested rectangle (MulDiv)
            w = session.wait_size(size, f"the window at {new} DPI")
            state["win"] = w
            shot_of("other-monitor", w)
            session.drag((w.x + w.w - 1, w.y + w.h // 2), (d(40), 0))
            state["win"] = wait_rect((w.x, w.y, w.w + d(40), w.h), "window wider at the new DPI")

        def close_button():
            w = state["win"]
            W = layer(w.w)
            close = (w.x + d(W - 40 + 17), w.y + d(11))
            session.click(*close)
            e2e.wait_until(lambda: session.windows_named(CLOSE_TITLE), 5, what="the close confirmation")
            session.screenshot("close-box")
            session.key("Escape")
            e2e.wait_until(lambda: not session.windows_named(CLOSE_TITLE), 5, what="the box to close on Escape")
            session.click(*close)
            e2e.wait_until(lambda: session.windows_named(CLOSE_TITLE), 5, what="the close confirmation again")
            session.key("Return")
            code = session.wait_exit(10)
            if code != 0:
                raise Failure(f"the program exited with {code} after OK")

        code = e2e.run([
            ("the window's physical size and its chrome follow the scale", size_and_chrome),
            ("the minimize button iconifies, the window manager restores", minimize_and_restore),
            ("maximize fills the work area and restore gives the rectangle back", maximize_and_restore),
            ("a press on the free surface moves the window", move),
            ("the right edge resizes from its outermost physical column", right_edge),
            ("the bottom edge resizes from its outermost physical row", bottom_edge),
            ("on a monitor of another DPI it is sized, drawn and resized at that scale", another_monitor),
            ("the close button asks: Cancel keeps the program, OK ends it", close_button),
        ])
        if code != 0:
            print(session.log()[-4000:], file=sys.stderr)
        return code


if __name__ == "__main__":
    sys.exit(main())
