"""The Windows host's shell services under Wine, on an Xvfb display with
openbox and an XEmbed tray (trayer), in a Wine prefix of the test's own
(win32_shell_check): the tray icon docks with its picture, its right press
opens the menu "显示主窗口" / "退出", whose entries show the window and end
the program, a double click shows the window, and an icon the notification
area lost comes back at TaskbarCreated; message boxes answered by keys;
only http(s) addresses reach the desktop's browser; the cache folder, and
dropping the web cache forgets cached pages but keeps cookies. With
--installer, the installer installs and uninstalls silently in the prefix."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
import zimbrel_e2e as e2e  # noqa: E402
from zimbrel_e2e import Failure, Image, wait_until  # noqa: E402

ICON_COLOURS = [(0x36, 0xBE, 0xFA), (0xFF, 0, 0), (0, 0xC0, 0), (0xFF, 0xFF, 0xFF)]  # the check's tray picture
MENU_SHOW, MENU_EXIT = 1001, 1002
FONTS = """REGEDIT4

[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]
"MS Shell Dlg"="WenQuanYi Micro Hei"
"MS Shell Dlg 2"="WenQuanYi Micro Hei"
"SimSun"="WenQuanYi Micro Hei"
"Microsoft YaHei"="WenQuanYi Micro Hei"

[HKEY_CURRENT_USER\\Software\\Wine\\WineBrowser]
"Browsers"="record-browser"
"""


class Wine:
    """A Wine prefix of the test's own on a display; the desktop's browser
    is a script that writes down the addresses it is given."""

    def __init__(self, out, display):
        self.out, self.prefix = out, out / "prefix"
        tools = out / "tools"
        tools.mkdir(parents=True, exist_ok=True)
        self.opened = out / "opened.txt"
        browser = tools / "record-browser"
        browser.write_text(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{self.opened}"\n')
        browser.chmod(0o755)
        self.env = dict(os.environ, WINEPREFIX=str(self.prefix), WINEDEBUG="-all", DISPLAY=display,
                        PATH=f"{tools}:{os.environ['PATH']}")

    def start(self):
        # No Mono or Gecko: their installers would ask.
        subprocess.run(["wineboot", "-i"], env=dict(self.env, WINEDLLOVERRIDES="mscoree,mshtml="), check=True,
                       capture_output=True, timeout=120)
        (self.out / "prefix.reg").write_text(FONTS)
        self.run("regedit", "/S", str(self.out / "prefix.reg"))

    def run(self, *args, timeout=60):
        return subprocess.run(["wine", *args], env=self.env, capture_output=True, text=True, timeout=timeout)

    def start_program(self, *args, log):
        return subprocess.Popen(["wine", *args], env=self.env, stdout=open(log, "w"), stderr=subprocess.DEVNULL)

    def unix_path(self, windows_path):
        drive, rest = windows_path.split(":", 1)
        return self.prefix / f"drive_{drive.lower()}" / rest.replace("\\", "/").lstrip("/")

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)


class Display:
    def __init__(self, display):
        self.display = display
        self.env = dict(os.environ, DISPLAY=display)

    def x(self, *args, check=True):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True, check=check)

    def screenshot(self, path):
        self.x("import", "-window", "root", str(path))
        print(f"screenshot: {path}", flush=True)
        return Image.from_png(path)

    def windows(self, pattern):
        """(x, y, width, height) of the windows whose xwininfo line matches."""
        tree = self.x("xwininfo", "-root", "-tree").stdout
        found = []
        for line in tree.splitlines():
            if re.search(pattern, line):
                m = re.search(r"(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", line)
                if m:
                    w, h, x, y = map(int, m.groups())
                    found.append((x, y, w, h))
        return found

    def visible(self, name):
        return self.x("xdotool", "search", "--onlyvisible", "--name", name, check=False).stdout.split()


class Log:
    def __init__(self, path):
        self.path = path

    def lines(self):
        return self.path.read_text(errors="replace").splitlines() if self.path.exists() else []

    def wait(self, line, timeout=15):
        wait_until(lambda: line in self.lines(), timeout, what=f'"{line}" (lines: {self.lines()})')


def dark(image):
    """How many pixels are darker than mid-grey: text on a light box or menu."""
    return sum(1 for p in image.pixels() if max(p) < 128)


def check_open(wine, check):
    cases = [  # address, handed to the browser
        ("http://127.0.0.1:8776/games?id=3", True),
        ("HTTPS://Example.COM/p", True),
        ("javascript:alert(1)", False),
        ("file:///c:/windows/win.ini", False),
        ("mailto:player@example.com", False),
        ("https://", False),
        ("ftp://example.com/x", False),
    ]
    result = wine.run(check, "open", *[address for address, _ in cases])
    for address, web in cases:
        expected = f"open {1 if web else 0} {address}"
        if expected not in result.stdout.splitlines():
            raise Failure(f"expected {expected!r}, got {result.stdout!r}")
    # The browser runs apart from the program: its record comes a little later.
    want = ["http://127.0.0.1:8776/games?id=3", "https://example.com/p"]
    wait_until(lambda: wine.opened.exists() and len(wine.opened.read_text().split()) >= len(want), 15,
               what="the browser to be given the addresses")
    time.sleep(1)  # a refused address that was handed on anyway would show up now
    opened = sorted(wine.opened.read_text().split())
    if opened != sorted(want):
        raise Failure(f"the browser was given {opened}, expected {want}")
    print("open: only http(s) reaches the browser, as the parser writes it")


def check_cache(wine, check):
    result = wine.run(check, "cache", "http://127.0.0.1:8776/cached.html")
    lines = result.stdout.splitlines()
    folder = next((line[len("cache "):] for line in lines if line.startswith("cache ")), "")
    if not re.fullmatch(r"C:\\users\\[^\\]+\\AppData\\Local\\Microsoft\\Windows\\INetCache", folder):
        raise Failure(f"cache folder {folder!r}")
    if not wine.unix_path(folder).is_dir():
        raise Failure(f"{folder} is not a folder of the prefix")
    expected = ["entry present", "entry gone", "cookie kept", "done"]
    if lines[1:] != expected:
        raise Failure(f"dropping the web cache: {lines[1:]}, expected {expected}")
    print(f"cache: {folder}; the dropped entry is gone, the cookie kept")


def check_boxes(wine, display, check, out):
    cases = [  # buttons, key, answer
        ("okcancel", "Return", "ok"),
        ("okcancel", "Escape", "cancel"),
        ("yesno", "y", "yes"),
        ("yesno", "n", "no"),
        ("ok", "Escape", "ok"),  # closed without a button: OK, its only one
    ]
    log = Log(out / "boxes.log")
    program = wine.start_program(check, "box", *[buttons for buttons, _, _ in cases], log=log.path)
    try:
        for number, (buttons, key, answer) in enumerate(cases):
            wait_until(lambda: display.visible("Zimbrel 提示"), 15, what=f"box {number + 1}")
            if number == 0:
                shot = display.screenshot(out / "box.png")
                x, y, w, h = display.windows("Zimbrel 提示")[0]
                if dark(shot.crop(x, y, x + w, y + h)) < 50:
                    raise Failure("the box shows no text")
            display.x("xdotool", "key", key)
            wait_until(lambda: len([line for line in log.lines() if line.startswith("box ")]) > number, 10,
                       what=f"the answer to box {number + 1} ({buttons}, {key})")
            got = [line for line in log.lines() if line.startswith("box ")][number]
            if got != f"box {answer}":
                raise Failure(f"{buttons} box, {key}: {got}, expected box {answer}")
        log.wait("done")
    finally:
        program.kill()
    print("boxes: " + ", ".join(f"{b} {k} -> {a}" for b, k, a in cases))


class Tray:
    """trayer at the bottom right of the screen; where our icon docks."""

    def __init__(self, display):
        self.display = display
        self.process = None

    def start(self):
        self.process = subprocess.Popen(
            ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", "32",
             "--transparent", "false", "--tint", "0x404040"],
            env=self.display.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: self.display.windows(r'"panel": \("panel" "trayer"\)'), 10, what="the tray's panel")

    def panel(self):
        found = self.display.windows(r'"panel": \("panel" "trayer"\)')
        return found[0] if found else None

    def wait_icon(self, out, name):
        """The icon's centre once it docked in the panel. Whether Wine painted
        its picture there is only reported: Wine's XEmbed icon often misses
        its first paints on Xvfb, whatever the program does."""
        def docked():
            panel = self.panel()
            icons = self.display.windows(r'\(has no name\): \("explorer\.exe" "explorer\.exe"\)\s+(1[6-9]|[2-9]\d)x')
            if panel is None:
                return None
            x, y, w, h = panel
            inside = [i for i in icons if x <= i[0] < x + w and y <= i[1] < y + h]
            return inside[0] if inside else None
        x, y, w, h = wait_until(docked, 20, what="the icon to dock in the tray")
        time.sleep(2)  # the picture changes 1.5 s after the icon was added
        shot = self.display.screenshot(out / f"{name}.png").crop(x, y, x + w, y + h)
        painted = all(shot.count(colour, 8) >= 20 for colour in ICON_COLOURS)
        print(f"{name}: docked at {x},{y} {w}x{h}; picture {'painted' if painted else 'not painted by Wine'}")
        return (x + w // 2, y + h // 2) if painted else None

    def stop(self):
        if self.process is not None:
            self.process.terminate()
            self.process.wait(5)


def open_menu(display, icon, log, count):
    display.x("xdotool", "mousemove", "600", "600", "sleep", "0.2", "mousemove", str(icon[0]), str(icon[1]),
              "sleep", "0.2", "click", "3")
    wait_until(lambda: log.lines().count("tray right-down") >= count, 10, what="the right press to be reported")
    menus = wait_until(lambda: [m for m in display.windows(r'\(has no name\): \("win32_shell_check\.exe"')
                                if m[2] > 20 and m[3] > 20], 10, what="the menu")
    return menus[0]


def check_tray(wine, display, tray, check, out):
    # Wine's icon sometimes docks dead, neither painted nor taking clicks: a
    # race between its XEmbed window and the tray. Such a start is retried.
    for attempt in range(1, 4):
        log = Log(out / f"tray-{attempt}.log")
        program = wine.start_program(check, "tray", log=log.path)
        log.wait("tray added 1", 30)
        log.wait("update 1")
        icon = tray.wait_icon(out, f"tray-docked-{attempt}")
        if icon is not None:
            break
        program.kill()
        program.wait()
        wait_until(lambda: (tray.panel() or (0, 0, 99, 0))[2] < 16, 10, what="the dead icon to leave the tray")
    else:
        raise Failure("the icon never docked alive in three starts")
    try:

        # The menu's first entry shows the window.
        x, y, w, h = open_menu(display, icon, log, 1)
        wait_until(lambda: dark(display.screenshot(out / "tray-menu.png").crop(x, y, x + w, y + h)) >= 40,
                   5, interval=0.5, what=f"the menu's entries at {x},{y} {w}x{h}")
        display.x("xdotool", "mousemove", str(x + w // 2), str(y + 10), "click", "1")
        log.wait(f"menu {MENU_SHOW}")
        log.wait("shown")
        wait_until(lambda: display.visible("shell check tray"), 5, what="the window to show")

        # A double click comes as one, after the press and release of its first click.
        display.x("xdotool", "mousemove", str(icon[0]), str(icon[1]), "click", "--repeat", "2", "--delay", "120", "1")
        wait_until(lambda: "tray left-double" in log.lines(), 10, what="the double click")
        wait_until(lambda: log.lines().count("shown") == 2, 5, what="the double click to show the window")
        lines = log.lines()
        if lines.index("tray left-down") > lines.index("tray left-double"):
            raise Failure(f"the double click came before the press: {lines}")
        for event in ("tray left-down", "tray left-up"):
            if event not in log.lines():
                raise Failure(f"no {event!r} among {log.lines()}")

        # "退出", the last entry, ends the program.
        x, y, w, h = open_menu(display, icon, log, 2)
        display.x("xdotool", "mousemove", str(x + w // 2), str(y + h - 10), "click", "1")
        log.wait(f"menu {MENU_EXIT}")
        log.wait("done")
        program.wait(10)
        wait_until(lambda: (tray.panel() or (0, 0, 99, 0))[2] < 16, 10, what="the icon to leave the tray")
    finally:
        program.kill()
    print("tray: docked with its picture; menu entries show and quit; double click shows")

    # Explorer lost the icon and announced a new taskbar: the icon comes back.
    log = Log(out / "tray-again.log")
    program = wine.start_program(check, "tray", log=log.path)
    try:
        log.wait("tray added 1", 30)
        tray.wait_icon(out, "tray-again")
        lost = wine.run(check, "lose", "1")
        if "lost 1" not in lost.stdout:
            raise Failure(f"the icon could not be taken out: {lost.stdout!r}")
        # The broadcast returned once the icon was added again. Under Wine
        # the icon docked again takes no clicks, so none is tried here.
        tray.wait_icon(out, "tray-readded")  # fails if the icon stayed out
    finally:
        program.kill()
    print("tray: the lost icon is back after TaskbarCreated")


def check_installer(wine, installer):
    folder = wine.prefix / "drive_c" / "users"
    result = wine.run(installer, "/S", timeout=120)
    if result.returncode != 0:
        raise Failure(f"the installer failed: {result.returncode}")
    exe = wait_until(lambda: list(folder.glob("*/AppData/Local/Programs/Zimbrel/zimbrel.exe")), 20,
                     what="zimbrel.exe to be installed")[0]
    uninstaller = exe.parent / "uninstall.exe"
    shortcut = list(folder.glob("*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tolvo星澜.lnk"))
    if not uninstaller.exists() or not shortcut:
        raise Failure(f"installed: {sorted(p.name for p in exe.parent.iterdir())}, shortcut {shortcut}")
    key = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.tolvo.Zimbrel"
    entry = wine.run("reg", "query", key)
    if "uninstall.exe" not in entry.stdout:
        raise Failure(f"no uninstall entry: {entry.stdout!r}")
    # The uninstaller runs a copy of itself and returns at once.
    wine.run(str(uninstaller).replace(str(wine.prefix / "drive_c"), "C:").replace("/", "\\"), "/S")
    wait_until(lambda: not exe.parent.exists(), 20, what="the program folder to go")
    if any(p.exists() for p in shortcut):
        raise Failure("the Start-menu shortcut stayed")
    if wine.run("reg", "query", key).returncode == 0:
        raise Failure("the uninstall entry stayed")
    print(f"installer: installed into {exe.parent.relative_to(wine.prefix)} and removed, silently")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--check", required=True, help="win32_shell_check.exe")
    parser.add_argument("--installer", help="the installer to install and uninstall")
    parser.add_argument("--out", required=True, help="folder for the prefix, logs and screenshots")
    args = parser.parse_args()
    for tool in ("wine", "trayer", "openbox", "xdotool", "import"):
        if shutil.which(tool) is None:
            print(f"skipped: no {tool}")
            return e2e.SKIP
    out = Path(args.out).resolve()
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir(parents=True)
    check = str(Path(args.check).resolve())

    xvfb = e2e.Xvfb()
    wm = tray = wine = None
    try:
        display = Display(xvfb.start())
        wm = e2e.WindowManager(display.display, out / "config")
        wm.start()
        tray = Tray(display)
        tray.start()
        wine = Wine(out, display.display)
        wine.start()
        # The tray first: Wine's XEmbed icons of a prefix whose explorer
        # already served other programs take no clicks.
        check_tray(wine, display, tray, check, out)
        check_open(wine, check)
        check_cache(wine, check)
        check_boxes(wine, display, check, out)
        if args.installer:
            check_installer(wine, str(Path(args.installer).resolve()))
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        for helper in (wine, tray, wm, xvfb):
            if helper is not None:
                helper.stop()
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
