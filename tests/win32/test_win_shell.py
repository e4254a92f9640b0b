"""The Windows host's shell services that the program cannot be made to use
under Wine, where no page is ever rendered (win32_shell_check, a program of
the tests on the host's shell, in the test run's prefix, on a display of its
own with openbox): boxes of every kind answered by keys; only http(s)
addresses with a host reach the desktop's browser, as the system's URL
parser writes them; the Internet cache folder, and dropping the web cache
forgets the control's cached pages but keeps cookies. The tray icon, its
menu and the boxes over the program's window are tested on zimbrel.exe."""

import argparse
import re
import subprocess
import sys
import time
from pathlib import Path

import zimbrel_wine as wine
from zimbrel_wine import Failure, e2e, wait_until

BOX_TITLE = "Zimbrel 提示"
BROWSER_KEY = r"HKCU\Software\Wine\WineBrowser"


def dark(image):
    """Pixels darker than mid-grey: text on a light box."""
    return sum(1 for p in image.pixels() if max(p) < 128)


class Check:
    """win32_shell_check in the prefix on a display; Wine's browser for the
    desktop is a script that writes down the addresses it is given."""

    def __init__(self, program, prefix, display, out):
        self.program, self.out = program, out
        tools = out / "tools"
        tools.mkdir(parents=True, exist_ok=True)
        self.opened = out / "opened.txt"
        browser = tools / "record-browser"
        browser.write_text(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{self.opened}"\n')
        browser.chmod(0o755)
        self.env = wine.wine_env(prefix, display)
        self.env["PATH"] = f"{tools}:{self.env['PATH']}"

    def run(self, *args):
        return subprocess.run(["wine", *args], env=self.env, capture_output=True, text=True, timeout=60)

    def start(self, *args, log):
        return subprocess.Popen(["wine", self.program, *args], env=self.env, stdout=open(log, "w"),
                                stderr=subprocess.DEVNULL)


def main():
    args, rest = wine.arguments(__doc__)
    extra = argparse.ArgumentParser(add_help=False)
    extra.add_argument("--shell-check", required=True, help="win32_shell_check.exe")
    ours = extra.parse_args(rest)
    why = wine.available()
    if why is not None:
        print(why, file=sys.stderr)
        return wine.SKIP
    out = Path(args.out).resolve()
    wine.shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)
    desktop = wine.Desktop(out)
    try:
        display = desktop.start()
        check = Check(ours.shell_check, args.prefix, display, out)

        def x(*command):
            return subprocess.run(list(command), env=check.env, capture_output=True, text=True)

        def boxes():
            cases = [  # buttons, key, answer
                ("okcancel", "Return", "ok"),
                ("okcancel", "Escape", "cancel"),
                ("yesno", "y", "yes"),
                ("yesno", "n", "no"),
                ("ok", "Escape", "ok"),  # closed without a button: OK, its only one
            ]
            log = out / "boxes.log"
            lines = lambda: log.read_text().splitlines() if log.exists() else []  # noqa: E731
            program = check.start("box", *[buttons for buttons, _, _ in cases], log=log)
            try:
                for number, (buttons, key, answer) in enumerate(cases):
                    ids = wait_until(lambda: x("xdotool", "search", "--onlyvisible", "--name", BOX_TITLE).stdout.split(),
                                     15, what=f"box {number + 1}")
                    if number == 0:
                        shot_path = out / "box.png"
                        x("import", "-window", "root", str(shot_path))
                        print(f"screenshot: {shot_path}")
                        geometry = dict(v.split("=", 1) for v in
                                        x("xdotool", "getwindowgeometry", "--shell", ids[0]).stdout.split() if "=" in v)
                        bx, by, bw, bh = (int(geometry[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
                        if dark(e2e.Image.from_png(shot_path).crop(bx, by, bx + bw, by + bh)) < 50:
                            raise Failure("the box shows no text")
                    time.sleep(0.3)  # the box takes the keyboard once shown
                    x("xdotool", "key", key)
                    wait_until(lambda: len([line for line in lines() if line.startswith("box ")]) > number, 10,
                               what=f"the answer to box {number + 1} ({buttons}, {key})")
                    got = [line for line in lines() if line.startswith("box ")][number]
                    if got != f"box {answer}":
                        raise Failure(f"{buttons} box, {key}: {got}, expected box {answer}")
                wait_until(lambda: "done" in lines(), 10, what="the program to end")
            finally:
                program.kill()
            print("boxes: " + ", ".join(f"{b} {k} -> {a}" for b, k, a in cases))

        def open_external():
            cases = [  # address, handed to the browser
                ("http://127.0.0.1:8776/games?id=3", True),
                ("HTTPS://Example.COM/p", True),
                ("javascript:alert(1)", False),
                ("file:///c:/windows/win.ini", False),
                ("mailto:player@example.com", False),
                ("https://", False),
                ("ftp://example.com/x", False),
            ]
            check.run("reg", "add", BROWSER_KEY, "/v", "Browsers", "/d", "record-browser", "/f")
            try:
                result = check.run(ours.shell_check, "open", *[address for address, _ in cases])
                for address, web in cases:
                    expected = f"open {1 if web else 0} {address}"
                    if expected not in result.stdout.splitlines():
                        raise Failure(f"expected {expected!r}, got {result.stdout!r}")
                # The browser runs apart from the program: its record comes a little later.
                want = ["http://127.0.0.1:8776/games?id=3", "https://example.com/p"]
                wait_until(lambda: check.opened.exists() and len(check.opened.read_text().split()) >= len(want), 15,
                           what="the browser to be given the addresses")
                time.sleep(1)  # a refused address that was handed on anyway would show up now
                opened = sorted(check.opened.read_text().split())
                if opened != sorted(want):
                    raise Failure(f"the browser was given {opened}, expected {want}")
            finally:
                check.run("reg", "delete", BROWSER_KEY, "/v", "Browsers", "/f")

        def cache():
            result = check.run(ours.shell_check, "cache", "http://127.0.0.1:8776/cached.html")
            lines = result.stdout.splitlines()
            folder = next((line[len("cache "):] for line in lines if line.startswith("cache ")), "")
            if not re.fullmatch(r"C:\\users\\[^\\]+\\AppData\\Local\\Microsoft\\Windows\\INetCache", folder):
                raise Failure(f"cache folder {folder!r}")
            if not wine.unix_path(args.prefix, folder).is_dir():
                raise Failure(f"{folder} is not a folder of the prefix")
            expected = ["entry present", "entry gone", "cookie kept", "done"]
            if lines[1:] != expected:
                raise Failure(f"dropping the web cache: {lines[1:]}, expected {expected}")

        return e2e.run([
            ("boxes of every kind answer as their keys say", boxes),
            ("only http(s) addresses with a host reach the browser, as the parser writes them", open_external),
            ("the Internet cache folder; dropping the web cache forgets pages, keeps cookies", cache),
        ])
    finally:
        subprocess.run(["wineserver", "-k"], env=wine.wine_env(args.prefix), capture_output=True)
        desktop.stop()


if __name__ == "__main__":
    sys.exit(main())
