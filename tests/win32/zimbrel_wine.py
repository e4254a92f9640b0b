"""Drives the Windows program (zimbrel.exe) under Wine for end-to-end tests.

A Wine prefix is made once per test run (`make_prefix`, 10-25 s): a fresh
prefix with the Chinese UI faces substituted by WenQuanYi Micro Hei. Each
`WineSession` then starts its own Xvfb display with openbox (Wine's windows
need a window manager for focus, iconifying and the system's move and size
loops), optionally a tray (trayer), the demo portal, and zimbrel.exe in that
prefix; it stops every process of the prefix when it ends. Pictures, input
and checks come from the desktop program's helpers (tests/e2e/zimbrel_e2e.py).
Standard library only.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))

import zimbrel_e2e as e2e  # noqa: E402
from zimbrel_e2e import SKIP, Failure, Image, Window, wait_until  # noqa: E402, F401

EXE_CLASS = "zimbrel.exe"  # the class Wine gives every window of the program
MAIN_TITLE = "Tolvo星澜"

# Faces the program and the system's boxes ask for, all shown in one face
# that has Chinese, as a Chinese Windows would show them.
# "宋体" is the face the installer's Chinese pages name.
FONT_SUBSTITUTES = ("MS Shell Dlg", "MS Shell Dlg 2", "SimSun", "宋体", "Microsoft YaHei")
CJK_FACE = "WenQuanYi Micro Hei"


def wine_env(prefix, display=None):
    env = dict(os.environ)
    env.update({
        "WINEPREFIX": str(prefix),
        "WINEDEBUG": "-all",
        # No offer to download Mono or the HTML engine into the prefix.
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
    })
    if display is not None:
        env["DISPLAY"] = display
    env.pop("WAYLAND_DISPLAY", None)
    return env


def set_dpi(prefix, dpi):
    """The system's DPI in the prefix (its LogPixels), for the programs started next."""
    key = r"HKEY_CURRENT_USER\Control Panel\Desktop"
    subprocess.run(["wine", "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f"],
                   env=wine_env(prefix), check=True, capture_output=True, timeout=60)
    subprocess.run(["wineserver", "-w"], env=wine_env(prefix), check=True, timeout=60)


def available():
    """Why Wine tests cannot run here, or None."""
    for tool in ("wine", "wineserver", "Xvfb", "openbox", "xdotool", "import"):
        if shutil.which(tool) is None:
            return f"{tool} is not installed"
    return None


def make_prefix(prefix):
    """A new prefix at `prefix` (an old one is removed), with the font
    substitutes, ready once this returns."""
    prefix = Path(prefix)
    shutil.rmtree(prefix, ignore_errors=True)
    prefix.parent.mkdir(parents=True, exist_ok=True)
    xvfb = e2e.Xvfb()
    display = xvfb.start()
    try:
        env = wine_env(prefix, display)
        subprocess.run(["wine", "wineboot", "--init"], env=env, check=True, capture_output=True, timeout=120)
        # Version 5, UTF-16: the Chinese face name survives the import.
        lines = ["Windows Registry Editor Version 5.00", "",
                 r"[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]"]
        lines += [f'"{face}"="{CJK_FACE}"' for face in FONT_SUBSTITUTES]
        with tempfile.TemporaryDirectory() as tmp:
            reg = Path(tmp) / "fonts.reg"
            reg.write_text("\r\n".join(lines) + "\r\n", encoding="utf-16")
            subprocess.run(["wine", "regedit", "/S", str(reg)], env=env, check=True, capture_output=True, timeout=60)
        subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=60)
    finally:
        subprocess.run(["wineserver", "-k"], env=wine_env(prefix), capture_output=True)
        xvfb.stop()


def unix_path(prefix, windows_path):
    """Where a C:\\ path of the prefix lies on this machine."""
    drive, _, rest = windows_path.partition(":")
    if drive.upper() != "C":
        raise Failure(f"{windows_path} is not on the prefix's C: drive")
    return Path(prefix) / "drive_c" / Path(*[p for p in rest.replace("\\", "/").split("/") if p])


TRAY_HEIGHT = 24


def work_area(session):
    """The window manager's work area (x, y, width, height) on the display."""
    out = session.x("xprop", "-root", "_NET_WORKAREA", check=False).stdout
    if "=" not in out:
        return None
    values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()[:4]]
    return tuple(values) if len(values) == 4 else None


class Tray:
    """trayer, an XEmbed notification area docked along the bottom of the
    screen, where Windows has its taskbar: a panel, so the work area is
    smaller than the screen."""

    def __init__(self, session):
        self.session = session
        self.process = None

    def start(self):
        env = dict(os.environ, DISPLAY=self.session.display)
        self.process = subprocess.Popen(["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                                         "--width", "120", "--height", str(TRAY_HEIGHT), "--SetDockType", "true",
                                         "--SetPartialStrut", "true", "--expand", "false"],
                                        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Wine reads the work area when the program starts.
        screen_height = self.session.screen_size[1]
        wait_until(lambda: (work_area(self.session) or (0, 0, 0, screen_height))[3] == screen_height - TRAY_HEIGHT,
                   10, what="the tray's panel")

    def panel(self):
        """The panel's (x, y, width, height), or None."""
        found = windows_where(self.session, r'\("panel" "trayer"\)')
        return found[0] if found else None

    def icon(self, with_id=False):
        """The (x, y, width, height) of the program's icon docked in the
        panel (a window of Wine's explorer inside it), or None; with
        `with_id`, its X window id too."""
        panel = self.panel()
        if panel is None:
            return None
        x, y, w, h = panel
        # Wine also keeps top-level windows of its own over the panel's
        # rectangle: the icon is the one smaller than the panel.
        icons = [i for i in windows_where(self.session, r'\("explorer\.exe" "explorer\.exe"\)', with_id=True)
                 if 16 <= i[2] < w and 16 <= i[3] <= h and x <= i[0] < x + w and y <= i[1] < y + h]
        if not icons:
            return None
        return icons[0] if with_id else icons[0][:4]

    def painted(self, image, icon):
        """Whether the icon shows a picture over the panel's own colour:
        pixels of the icon that differ from the panel left of it."""
        x, y, w, h = icon
        background = image.pixel(max(0, x - 2), y + h // 2)
        region = image.crop(x, y, x + w, y + h)
        return sum(1 for p in region.pixels() if not e2e.near(p, background, 24)) >= w * h // 8

    def stop(self):
        e2e.end(self.process)
        self.process = None


def windows_where(session, pattern, with_id=False):
    """(x, y, width, height) of the windows whose line in xwininfo's tree
    matches `pattern`, at their absolute place on the screen; with
    `with_id`, their X window id after them."""
    tree = session.x("xwininfo", "-root", "-tree", check=False).stdout
    found = []
    for line in tree.splitlines():
        if re.search(pattern, line):
            m = re.search(r"(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", line)
            if m:
                w, h, x, y = map(int, m.groups())
                found.append((x, y, w, h, line.split()[0]) if with_id else (x, y, w, h))
    return found


class Desktop:
    """A display of its own with openbox, for Wine programs that a test runs
    itself (not zimbrel.exe: WineSession starts that)."""

    def __init__(self, out):
        self.out = Path(out)
        self.xvfb = self.window_manager = None
        self.display = None

    def start(self):
        for attempt in (1, 2):
            self.xvfb = e2e.Xvfb()
            self.display = self.xvfb.start()
            self.window_manager = e2e.WindowManager(self.display, self.out / "config")
            try:
                self.window_manager.start()
                return self.display
            except Failure as e:
                # As in WineSession.start: openbox now and then gone at once
                # on a display just made; a second display then works.
                self.stop()
                if attempt == 2:
                    raise
                print(f"{e}; once more on a new display", file=sys.stderr)

    def stop(self):
        if self.window_manager is not None:
            self.window_manager.stop()
            self.window_manager = None
        if self.xvfb is not None:
            self.xvfb.stop()
            self.xvfb = None


class WineSession(e2e.Session):
    """zimbrel.exe under Wine in `prefix`, on a display of its own with
    openbox and a tray (trayer) along the bottom: a panel, whose room the
    work area leaves out, as on a desktop (a window as big as the whole
    screen would be Wine's full-screen case, which grabs the pointer). With
    `dpi`, the system's DPI is that (the prefix's LogPixels, set back to 96
    at the end) and the screen that much larger than 96 DPI's."""

    def __init__(self, exe, portal_base, out_dir, prefix, tray=True, portal=None, dpi=96):
        super().__init__(exe, portal_base, out_dir, display=None, window_manager=True, portal=portal,
                         scale=dpi / 96)
        self.dpi = dpi
        self.prefix = Path(prefix)
        self.want_tray = tray
        self.tray = None

    def start(self):
        why = available()
        if why is not None:
            print(why, file=sys.stderr)
            raise SystemExit(SKIP)
        if not (self.prefix / "system.reg").exists():
            raise Failure(f"no Wine prefix at {self.prefix}: the win32_prefix test makes it")
        if self.dpi != 96:
            set_dpi(self.prefix, self.dpi)
        try:
            super().start()
        except Failure as e:
            # Seen once in many runs: openbox gone at once on a display just
            # made. A second display then works.
            if "window manager" not in str(e) and "openbox" not in str(e):
                raise
            print(f"{e}; once more on a new display", file=sys.stderr)
            self.stop()
            super().start()

    def launch(self):
        if self.want_tray:
            self.tray = Tray(self)
            self.tray.start()
        return subprocess.Popen(["wine", str(self.binary)], env=self.app_env(),
                                stdout=open(self.out / "zimbrel.log", "wb"), stderr=subprocess.STDOUT,
                                start_new_session=True)

    def app_env(self):
        return wine_env(self.prefix, self.display)

    def stop(self):
        # Every process of the prefix (the program, Wine's desktop and
        # services) ends with its server; the next session starts them anew
        # on its own display.
        if self.app is not None:
            subprocess.run(["wineserver", "-k"], env=wine_env(self.prefix), capture_output=True)
            try:
                self.app.wait(10)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()
            self.app = None
        if self.tray is not None:
            self.tray.stop()
            self.tray = None
        if self.dpi != 96:
            set_dpi(self.prefix, 96)
        super().stop()

    def wine(self, *args, check=True):
        """Runs a Wine command (cmd /c ..., reg ...) in the session's prefix."""
        return subprocess.run(["wine", *args], env=self.app_env(), capture_output=True, check=check, timeout=60)

    def window(self):
        """The program's visible main window as (x, y, width, height), or None."""
        return self.largest(self.main_ids(visible=True))

    def main_ids(self, visible=False):
        """X windows of the program titled as its main window."""
        found = self.x("xdotool", "search", *(["--onlyvisible"] if visible else []), "--classname", EXE_CLASS,
                       check=False).stdout.split()
        return [wid for wid in found
                if self.x("xdotool", "getwindowname", wid, check=False).stdout.strip() == MAIN_TITLE]


def arguments(description):
    """The command line every Wine test takes."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--exe", required=True, help="zimbrel.exe")
    parser.add_argument("--prefix", required=True, help="the test run's Wine prefix (made by make_prefix.py)")
    parser.add_argument("--portal", default="http://127.0.0.1:8765", help="the portal base address it was built with")
    parser.add_argument("--out", required=True, help="folder for screenshots and logs")
    return parser.parse_known_args()
