"""Drives the real desktop program for end-to-end tests.

A `Session` starts the demo portal, a virtual X display (unless one is given)
and the `zimbrel` binary with its own cache and data folders; it takes
screenshots of the whole screen, finds the program's window, and sends real
input with xdotool. With `wayland`, the program runs as a native Wayland
client of weston (`Weston`), itself a window on the virtual X display.
`Image` reads pixels and checks regions of a screenshot or of one of the
program's bitmaps. Standard library only.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
APP_CLASS = "com.tolvo.Zimbrel"  # the GTK program name, the window's class
SCREEN = (1280, 1024)
SKIP = 77  # CTest's skip code for these tests

# Colours of the program and of the demo portal's pages.
FRAME = (54, 190, 250)  # the main window's background; also the portal's "--sky"
LIGHT = (247, 251, 254)  # portal page background "--light"; active tab fill
ACCENT = (33, 117, 180)  # portal "--accent"; active tab border
WHITE = (255, 255, 255)
WARM = (255, 138, 61)  # portal "--warm": the blocks of the first game's card


class Failure(AssertionError):
    pass


# ---- Pictures ----


class Image:
    """An RGB picture: a screenshot, a part of one, or a bitmap of the program."""

    def __init__(self, width, height, rgb, path=None):
        self.width, self.height, self.rgb, self.path = width, height, rgb, path

    @classmethod
    def from_png(cls, path):
        ppm = subprocess.run(["convert", str(path), "ppm:-"], check=True, capture_output=True).stdout
        return cls.from_ppm(ppm, path)

    @classmethod
    def from_ppm(cls, data, path=None):
        fields, at = [], 0
        while len(fields) < 4:  # magic, width, height, maxval; comments are not written by convert
            while data[at:at + 1].isspace():
                at += 1
            end = at
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[at:end])
            at = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("not an 8-bit binary PPM")
        width, height = int(fields[1]), int(fields[2])
        return cls(width, height, data[at + 1:at + 1 + 3 * width * height], path)

    @classmethod
    def from_bmp(cls, path):
        """An uncompressed 24-bit BMP, as the program's bitmaps are stored."""
        data = Path(path).read_bytes()
        offset = int.from_bytes(data[10:14], "little")
        width = int.from_bytes(data[18:22], "little", signed=True)
        height = int.from_bytes(data[22:26], "little", signed=True)
        if data[:2] != b"BM" or int.from_bytes(data[28:30], "little") != 24:
            raise ValueError(f"{path}: not a 24-bit BMP")
        stride = (width * 3 + 3) & ~3
        rows = abs(height)
        rgb = bytearray()
        for y in range(rows):
            src = y if height < 0 else rows - 1 - y
            row = data[offset + src * stride:offset + src * stride + width * 3]
            for x in range(width):
                b, g, r = row[3 * x:3 * x + 3]
                rgb += bytes((r, g, b))
        return cls(width, rows, bytes(rgb), path)

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.rgb[at:at + 3])

    def crop(self, left, top, right, bottom):
        """The part (left, top, right, bottom), clipped to the picture."""
        left, top = max(0, left), max(0, top)
        right, bottom = min(self.width, right), min(self.height, bottom)
        rows = [self.rgb[3 * (y * self.width + left):3 * (y * self.width + right)] for y in range(top, bottom)]
        return Image(max(0, right - left), max(0, bottom - top), b"".join(rows))

    def pixels(self):
        rgb = self.rgb
        return (tuple(rgb[i:i + 3]) for i in range(0, len(rgb), 3))

    def share(self, colour, tolerance=3):
        """Fraction of the pixels within `tolerance` of `colour` on every channel."""
        total = self.width * self.height
        if total == 0:
            return 0.0
        return sum(1 for p in self.pixels() if near(p, colour, tolerance)) / total

    def count(self, colour, tolerance=3):
        return sum(1 for p in self.pixels() if near(p, colour, tolerance))

    def match(self, other, tolerance=3, ignore=None):
        """Fraction of the pixels equal (within tolerance) to those of a picture
        of the same size; with `ignore`, only where `other` is not that colour
        (so a glyph on a plain background is compared, not the background)."""
        if (self.width, self.height) != (other.width, other.height):
            return 0.0
        pairs = [(a, b) for a, b in zip(self.pixels(), other.pixels())
                 if ignore is None or not near(b, ignore, tolerance)]
        if not pairs:
            return 0.0
        return sum(1 for a, b in pairs if near(a, b, tolerance)) / len(pairs)

    def changes(self, other, tolerance=3):
        """Bounding box of the pixels that differ from a picture of the same size, or None."""
        if (self.width, self.height) != (other.width, other.height):
            raise ValueError("pictures of different sizes")
        hits = [i for i, (a, b) in enumerate(zip(self.pixels(), other.pixels())) if not near(a, b, tolerance)]
        if not hits:
            return None
        xs = [i % self.width for i in hits]
        return (min(xs), hits[0] // self.width, max(xs) + 1, hits[-1] // self.width + 1)

    def save(self, path):
        """Writes the picture as PNG (through ImageMagick)."""
        header = b"P6\n%d %d\n255\n" % (self.width, self.height)
        subprocess.run(["convert", "ppm:-", str(path)], input=header + self.rgb, check=True)
        return path


def near(a, b, tolerance):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def bitmap(number, scale=1):
    """One of the program's bitmaps (130 to 151) from res/bitmaps, drawn for
    a display at `scale` (1, 1.5 or 2)."""
    suffix = "" if scale == 1 else f"@{scale:g}x"
    return Image.from_bmp(REPO / "res" / "bitmaps" / f"bmp{number}{suffix}.bmp")


# ---- Processes ----


def end(process):
    """Ends a helper process that may have ended already: asked first, then killed."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def tree(folder):
    """(files, folders) below `folder`, as paths relative to it; links count as files."""
    files, folders = set(), set()
    for path in folder.rglob("*"):
        (folders if path.is_dir() and not path.is_symlink() else files).add(path.relative_to(folder))
    return files, folders


def wait_until(probe, timeout, interval=0.25, what="condition"):
    """Calls `probe` until it returns something true; returns that, or raises Failure."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        last = probe()
        if last:
            return last
        if time.monotonic() >= deadline:
            raise Failure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


class Xvfb:
    """A virtual X display; Xvfb picks a free display number itself."""

    def __init__(self, size=SCREEN):
        self.size = size
        self.process = None
        self.display = None

    def start(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{self.size[0]}x{self.size[1]}x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.stop()
            raise Failure("Xvfb did not start")
        self.display = f":{number}"
        return self.display

    def stop(self):
        end(self.process)
        self.process = None


class DemoPortal:
    """The demo portal on loopback, through scripts/demo-portal.sh.

    A server already running on the port is used and left running."""

    def __init__(self, port):
        self.port = port
        self.ours = False

    def _script(self, command):
        return subprocess.run([str(REPO / "scripts" / "demo-portal.sh"), command, str(self.port)],
                              capture_output=True, text=True)

    def start(self):
        self.ours = self._script("status").returncode != 0
        started = self._script("start")
        if started.returncode != 0:
            raise Failure(f"demo portal did not start: {started.stderr.strip()}")
        return started.stdout.strip()

    def stop(self):
        if self.ours:
            self._script("stop")
            self.ours = False


class WindowManager:
    """Openbox on a display, for what only a window manager does (iconifying)."""

    def __init__(self, display, config_home):
        self.display, self.config_home = display, config_home
        self.process = None

    @staticmethod
    def available():
        return shutil.which("openbox") is not None

    def start(self):
        env = dict(os.environ, DISPLAY=self.display, XDG_CONFIG_HOME=str(self.config_home))
        self.process = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def running():
            if self.process.poll() is not None:
                raise Failure("openbox did not start")
            check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True,
                                   text=True)
            return "window id" in check.stdout
        wait_until(running, 10, what="the window manager")

    def stop(self):
        end(self.process)
        self.process = None


# A bus that starts no services of this machine on demand (the web engine
# asks for the accessibility bus): only what the test starts is on it.
BUS_CONFIG = """<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class SessionBus:
    """A D-Bus session bus of the test's own; its address goes into the
    environment of everything started after it."""

    def __init__(self):
        self.process = None
        self.folder = None
        self.address = None

    def start(self):
        self.folder = tempfile.TemporaryDirectory(prefix="zimbrel-bus-")
        config = os.path.join(self.folder.name, "session.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG)
        self.process = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork", "--nopidfile",
                                         "--print-address=1"], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        self.address = self.process.stdout.readline().strip()
        if not self.address:
            raise Failure("dbus-daemon did not start")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.address

    def stop(self):
        end(self.process)
        self.process = None
        if self.folder is not None:
            self.folder.cleanup()
            self.folder = None


class NullSink:
    """A PulseAudio server of the test's own whose default output is a null
    sink; its address goes into the environment of everything started after
    it. What plays there is read back from the sink's monitor as it comes:
    the level (RMS of 16-bit samples) of each 50 ms, with the time it arrived."""

    SINK = "zimbrel_test"
    RATE = 8000
    LOUD = 1000  # a tone at a tenth of full scale is well above
    SILENT = 30  # a null sink's silence is zeros

    def __init__(self):
        self.folder = None
        self.server = None
        self.recorder = None
        self.lock = threading.Lock()
        self.levels = []  # (time.monotonic(), level)

    @staticmethod
    def available():
        return all(shutil.which(p) for p in ("pulseaudio", "pactl", "parec"))

    def start(self):
        self.folder = tempfile.TemporaryDirectory(prefix="zimbrel-pulse-")
        folder = Path(self.folder.name)
        socket = folder / "native"
        config = folder / "server.pa"
        config.write_text(f"load-module module-null-sink sink_name={self.SINK}\n"
                          f"load-module module-native-protocol-unix socket={socket} auth-anonymous=1\n"
                          f"set-default-sink {self.SINK}\n")
        env = dict(os.environ, HOME=str(folder), XDG_RUNTIME_DIR=str(folder), XDG_CONFIG_HOME=str(folder))
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)  # it registers nothing there
        self.server = subprocess.Popen(["pulseaudio", "-n", "-F", str(config), "--daemonize=no",
                                        "--exit-idle-time=-1", "--use-pid-file=no", "--disallow-exit"],
                                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.environ["PULSE_SERVER"] = f"unix:{socket}"
        wait_until(lambda: subprocess.run(["pactl", "info"], capture_output=True).returncode == 0, 10,
                   what="the PulseAudio server")
        self.recorder = subprocess.Popen(["parec", "-d", f"{self.SINK}.monitor", "--format=s16le",
                                          f"--rate={self.RATE}", "--channels=1", "--raw", "--latency-msec=20"],
                                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        threading.Thread(target=self._record, args=(self.recorder.stdout,), daemon=True).start()

    def _record(self, pipe):
        size = self.RATE // 20 * 2
        while True:
            chunk = pipe.read(size)
            if len(chunk) < size:
                return
            samples = memoryview(chunk).cast("h")
            level = (sum(v * v for v in samples) / len(samples)) ** 0.5
            with self.lock:
                self.levels.append((time.monotonic(), level))

    def since(self, start):
        """The levels that arrived after `start` (time.monotonic())."""
        with self.lock:
            return [(t, v) for t, v in self.levels if t > start]

    def wait_run(self, start, loud, timeout, span=0.5):
        """The time, after `start`, from which the sound stayed loud (or
        silent) for `span` seconds; raises Failure when that run has not
        begun within `timeout` seconds."""
        def begun():
            levels = self.since(start)
            for i, (t, _) in enumerate(levels):
                if t - start > timeout:
                    return "late"
                run = [v for u, v in levels[i:] if u < t + span]
                if all((v > self.LOUD) if loud else (v < self.SILENT) for v in run):
                    return t if levels[-1][0] >= t + span else None  # else: wait for the rest of the run
            return None
        what = "loud" if loud else "silent"
        found = wait_until(begun, timeout + span + 2, interval=0.1, what=f"the sound to be {what}")
        if found == "late":
            levels = [round(v) for _, v in self.since(start)][:int((timeout + span) * 20)]
            raise Failure(f"the sound was not {what} within {timeout} s; levels of each 50 ms: {levels}")
        return found

    def stop(self):
        end(self.recorder)
        self.recorder = None
        end(self.server)
        self.server = None
        os.environ.pop("PULSE_SERVER", None)
        if self.folder is not None:
            self.folder.cleanup()
            self.folder = None


class Weston:
    """A Wayland desktop: weston with its X11 backend, its output a window at
    the corner of an X display, so that xdotool drives weston's seat and
    screenshots of the X display show what weston shows (its headless backend
    has no seat). Its desktop shell draws a panel across the top, below which
    lies the work area; windows open where weston puts them.

    The X display is STRIP rows taller than the output: weston follows the X
    pointer by its relative motion and takes its absolute place only when the
    pointer enters the output's window, so the pointer is led in from there
    once at the start."""

    STRIP = 16
    BACKGROUND = (64, 64, 64)
    PANEL = (32, 32, 32)
    SOCKET = "wayland-zimbrel"
    INI = """[core]
idle-time=0
[shell]
background-color=0xff404040
panel-color=0xff202020
panel-position=top
clock-format=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
"""

    def __init__(self, display, runtime, folder, size=SCREEN, scale=1):
        """`size` in device pixels; with `scale`, an output of that scale."""
        self.display, self.runtime, self.folder, self.size = display, Path(runtime), Path(folder), size
        self.scale = scale
        self.process = None
        self.work_area = None  # (x, y, w, h) once started

    @staticmethod
    def available():
        return shutil.which("weston") is not None

    def x(self, *args):
        return subprocess.run(list(args), env=dict(os.environ, DISPLAY=self.display), capture_output=True, text=True)

    def screen(self):
        """What the output shows, without the strip below it."""
        ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                             env=dict(os.environ, DISPLAY=self.display), check=True, capture_output=True).stdout
        return Image.from_ppm(ppm).crop(0, 0, *self.size)

    def start(self):
        config = self.folder / "weston.ini"
        config.write_text(self.INI)
        w, h = self.size
        env = dict(os.environ, DISPLAY=self.display, XDG_RUNTIME_DIR=str(self.runtime))
        env.pop("WAYLAND_DISPLAY", None)
        self.process = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", f"--width={w // self.scale}", f"--height={h // self.scale}",
             f"--scale={self.scale}", "--use-pixman",
             f"--socket={self.SOCKET}", f"--config={config}", f"--log={self.folder / 'weston.log'}"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def output():
            if self.process.poll() is not None:
                raise Failure(f"weston exited with {self.process.returncode}; see {self.folder / 'weston.log'}")
            found = self.x("xdotool", "search", "--class", "Weston Compositor").stdout.split()
            return found[0] if found and (self.runtime / self.SOCKET).exists() else None
        wid = wait_until(output, 20, what="weston's output")

        def panel():
            image = self.screen()
            rows = 0
            while rows < h and near(image.pixel(w // 2, rows), self.PANEL, 2):
                rows += 1
            return rows if 0 < rows < h // 4 and near(image.pixel(w // 2, rows), self.BACKGROUND, 2) else None
        top = wait_until(panel, 20, what="weston's panel and background")
        self.work_area = (0, top, w, h - top)
        # The pointer enters the output from the strip; keys go to the output's window.
        self.x("xdotool", "mousemove", "--sync", str(w // 2), str(h + self.STRIP // 2))
        self.x("xdotool", "mousemove", "--sync", str(w // 2), str(h // 2))
        self.x("xdotool", "windowfocus", "--sync", wid)

    def stop(self):
        end(self.process)
        self.process = None

    def switcher(self):
        """Super+Tab, weston's window switcher: it brings a minimized window
        back, and knows nothing of a hidden one."""
        self.x("xdotool", "keydown", "super", "key", "Tab")
        self.x("xdotool", "keyup", "super")

    def find_window(self, image):
        """The program's main window on a screenshot of the output, as
        (x, y, w, h), or None: the rectangle that the rows of its own colour
        span, its caption at the top and its link row at the bottom."""
        colour = bytes(FRAME)
        stride = 3 * image.width
        rows = []
        for y in range(image.height):
            row = image.rgb[y * stride:(y + 1) * stride]
            if row.count(colour) < 16:
                continue
            first, last = row.find(colour), row.rfind(colour)
            while first >= 0 and first % 3:
                first = row.find(colour, first + 1)
            while last >= 0 and last % 3:
                last = row.rfind(colour, 0, last + 2)
            if first >= 0 and last >= 0:
                rows.append((y, first // 3, last // 3 + 1))
        if not rows:
            return None
        top, bottom = rows[0][0], rows[-1][0] + 1
        left, right = min(r[1] for r in rows), max(r[2] for r in rows)
        rect = (left, top, right - left, bottom - top)
        return rect if rect[2] > 50 and rect[3] > 50 else None


class Session:
    """The program running against the demo portal on a display, with helpers
    to look at the screen and to use the mouse and keyboard. With
    `window_manager`, a new display gets one (the test is skipped without it).
    With `portal`, that server (anything with start() and stop()) stands in
    for the demo portal script's. With `wayland`, the program is a Wayland
    client (GDK_BACKEND=wayland, no X display of its own) of a weston on a new
    X display (the test is skipped without weston), with a runtime folder and
    a session bus of its own (`bus`, a started SessionBus, instead: one that
    the test has put a watcher on first). With `scale`, a display that many
    times as dense (the screen that many times larger in device pixels):
    GDK_SCALE on X11, an output of that scale on weston; every coordinate
    the session deals in is then a device pixel."""

    def __init__(self, binary, portal_base, out_dir, display=None, window_manager=False, portal=None,
                 wayland=False, bus=None, scale=1):
        self.binary = Path(binary)
        self.out = Path(out_dir)
        parsed = urllib.parse.urlsplit(portal_base)
        self.portal_base = portal_base
        self.portal_port = parsed.port or 80
        self.portal_host = parsed.hostname
        self.given_display = display
        self.want_window_manager = window_manager
        self.window_manager = None
        self.xvfb = None
        self.given_portal = portal
        self.portal = None
        self.app = None
        self.display = None
        self.home = self.out / "home"
        self.shots = []
        self.wayland = wayland
        self.weston = None
        self.given_bus = bus
        self.bus = None
        self.runtime = None
        self.scale = scale
        self.screen_size = (round(SCREEN[0] * scale), round(SCREEN[1] * scale))

    # -- start and stop --

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self):
        if self.portal_host not in ("127.0.0.1", "localhost"):
            print(f"portal base {self.portal_base} is not on loopback: nothing to test against", file=sys.stderr)
            raise SystemExit(SKIP)
        if self.want_window_manager and not self.given_display and not WindowManager.available():
            print("no window manager (openbox) installed", file=sys.stderr)
            raise SystemExit(SKIP)
        if self.wayland and not Weston.available():
            print("no Wayland compositor (weston) installed", file=sys.stderr)
            raise SystemExit(SKIP)
        shutil.rmtree(self.out, ignore_errors=True)
        self.out.mkdir(parents=True)
        for sub in ("cache", "data", "config", "runtime"):
            (self.home / sub).mkdir(parents=True, exist_ok=True)
        (self.home / "runtime").chmod(0o700)
        self.portal = self.given_portal or DemoPortal(self.portal_port)
        self.portal.start()
        if self.wayland:
            # Short: the compositor's socket lies in it.
            self.runtime = Path(tempfile.mkdtemp(prefix="zimbrel-run-"))
            self.xvfb = Xvfb((self.screen_size[0], self.screen_size[1] + Weston.STRIP))
            self.display = self.xvfb.start()
            self.bus = self.given_bus
            if self.bus is None:
                self.bus = SessionBus()
                self.bus.start()
            self.weston = Weston(self.display, self.runtime, self.out, self.screen_size, self.scale)
            self.weston.start()
        elif self.given_display:
            self.display = self.given_display
        else:
            self.xvfb = Xvfb(self.screen_size)
            self.display = self.xvfb.start()
            if self.want_window_manager:
                self.window_manager = WindowManager(self.display, self.home / "config")
                self.window_manager.start()
        self.app = self.launch()

    def launch(self):
        """Starts the program (a session of another kind starts it its own way)."""
        return subprocess.Popen([str(self.binary)], env=self.app_env(),
                                stdout=open(self.out / "zimbrel.log", "wb"), stderr=subprocess.STDOUT,
                                start_new_session=True)

    def app_env(self):
        env = dict(os.environ)
        env.update({
            "DISPLAY": self.display,
            "GDK_BACKEND": "x11",
            "XDG_CACHE_HOME": str(self.home / "cache"),
            "XDG_DATA_HOME": str(self.home / "data"),
            "XDG_CONFIG_HOME": str(self.home / "config"),
            "XDG_RUNTIME_DIR": str(self.home / "runtime"),
            "NO_AT_BRIDGE": "1",
        })
        env.pop("WAYLAND_DISPLAY", None)
        if self.scale != 1:
            env["GDK_SCALE"] = str(self.scale)
        if self.wayland:
            # What a Wayland desktop gives its programs; weston's X display is not theirs.
            env.pop("DISPLAY")
            env.update({"GDK_BACKEND": "wayland", "WAYLAND_DISPLAY": Weston.SOCKET,
                        "XDG_RUNTIME_DIR": str(self.runtime), "DBUS_SESSION_BUS_ADDRESS": self.bus.address})
            env.pop("GDK_SCALE", None)  # the output's scale is the one to follow
        return env

    def stop(self):
        if self.app is not None:
            if self.app.poll() is None:
                os.killpg(self.app.pid, signal.SIGTERM)
                try:
                    self.app.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(self.app.pid, signal.SIGKILL)
                    self.app.wait()
            self.app = None
        if self.window_manager is not None:
            self.window_manager.stop()
            self.window_manager = None
        if self.weston is not None:
            self.weston.stop()
            self.weston = None
        if self.bus is not None and self.given_bus is None:
            self.bus.stop()
        self.bus = None
        if self.runtime is not None:
            shutil.rmtree(self.runtime, ignore_errors=True)
            self.runtime = None
        if self.xvfb is not None:
            self.xvfb.stop()
            self.xvfb = None
        if self.portal is not None:
            self.portal.stop()
            self.portal = None

    def alive(self):
        return self.app is not None and self.app.poll() is None

    def log(self):
        path = self.out / "zimbrel.log"
        return path.read_text(errors="replace") if path.exists() else ""

    # -- the screen --

    def x(self, *args, check=True):
        """Runs an X client (xdotool, import ...) on the session's display."""
        env = dict(os.environ, DISPLAY=self.display)
        return subprocess.run(list(args), env=env, capture_output=True, text=True, check=check)

    def screenshot(self, name):
        """The whole screen, saved as <out>/<name>.png (path printed)."""
        path = self.out / f"{name}.png"
        env = dict(os.environ, DISPLAY=self.display)
        subprocess.run(["import", "-window", "root", str(path)], env=env, check=True, capture_output=True)
        print(f"screenshot: {path}", flush=True)
        self.shots.append(path)
        return Image.from_png(path)

    def window(self):
        """The program's visible main window as (x, y, width, height), or None."""
        if self.weston is not None:
            return self.weston.find_window(self.weston.screen())
        found = self.x("xdotool", "search", "--onlyvisible", "--classname", APP_CLASS, check=False)
        return self.largest(found.stdout.split())

    def largest(self, ids):
        """The largest of these X windows as (x, y, width, height), or None
        when none is bigger than a sliver."""
        best = None
        for wid in ids:
            geometry = self.x("xdotool", "getwindowgeometry", "--shell", wid, check=False)
            values = dict(line.split("=", 1) for line in geometry.stdout.split() if "=" in line)
            try:
                rect = tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
            except (KeyError, ValueError):
                continue
            if best is None or rect[2] * rect[3] > best[2] * best[3]:
                best = rect
        return best if best is not None and best[2] > 50 and best[3] > 50 else None

    def windows_named(self, name):
        """Ids of the visible windows whose title contains `name`."""
        return self.x("xdotool", "search", "--onlyvisible", "--name", name, check=False).stdout.split()

    def wait_exit(self, timeout=10):
        """The program's exit code once it has ended by itself."""
        wait_until(lambda: self.app.poll() is not None, timeout, what="zimbrel to exit")
        return self.app.returncode

    def wait_window(self, timeout=20):
        def probe():
            if not self.alive():
                raise Failure(f"zimbrel exited with {self.app.returncode}:\n{self.log()}")
            return self.window()
        return wait_until(probe, timeout, what="the main window")

    def wait_screen(self, name, check, timeout=30, interval=0.5):
        """Takes screenshots until `check(image)` is true; the last one is kept as <name>.png."""
        def probe():
            if not self.alive():
                raise Failure(f"zimbrel exited with {self.app.returncode}:\n{self.log()}")
            image = self.screenshot(name)
            return image if check(image) else None
        return wait_until(probe, timeout, interval, what=f"the screen to show {name}")

    # -- input, in screen coordinates --

    def pointer(self):
        """Where the pointer is, (x, y) on the screen."""
        out = self.x("xdotool", "getmouselocation", "--shell").stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def move(self, x, y):
        # xdotool's --sync waits for a motion; there is none when the pointer is already there.
        if self.pointer() != (x, y):
            self.x("xdotool", "mousemove", "--sync", str(x), str(y))

    def click(self, x, y, button=1):
        self.move(x, y)
        self.x("xdotool", "click", str(button))

    def press(self, x, y, button=1):
        self.move(x, y)
        self.x("xdotool", "mousedown", str(button))

    def release(self, x, y, button=1):
        self.move(x, y)
        self.x("xdotool", "mouseup", str(button))

    def key(self, *names):
        self.x("xdotool", "key", "--clearmodifiers", *names)

    def drag(self, start, offset):
        """Presses at a screen point, moves by `offset` in steps, releases."""
        x, y = start
        self.press(x, y)
        for step in (0.25, 0.5, 1.0):
            self.move(x + round(offset[0] * step), y + round(offset[1] * step))
        self.release(x + offset[0], y + offset[1])

    def wait_rect(self, expected, what, timeout=5):
        """The main window once it lies at `expected` (x, y, w, h), as a Window."""
        try:
            return Window(wait_until(lambda: self.window() == expected and self.window(), timeout, what=what))
        except Failure:
            raise Failure(f"{what}: window at {self.window()}, expected {expected}") from None

    def wait_size(self, size, what, timeout=5):
        """The main window once it shows at `size` (w, h), wherever it lies (a
        Wayland compositor places it), as a Window."""
        def probe():
            rect = self.window()
            return rect if rect is not None and rect[2:] == tuple(size) else None
        try:
            return Window(wait_until(probe, timeout, what=what))
        except Failure:
            raise Failure(f"{what}: window at {self.window()}, expected the size {tuple(size)}") from None


class Window:
    """The main window's rectangle on the screen, for coordinates relative to it."""

    def __init__(self, rect):
        self.x, self.y, self.w, self.h = rect

    def on(self, image, left, top, right, bottom):
        """The window's client rectangle (left, top, right, bottom) cut out of a screenshot."""
        return image.crop(self.x + left, self.y + top, self.x + right, self.y + bottom)

    def page_area(self):
        """Where the active tab's page lies: left -1, top 78, width W, height H - 110."""
        return (-1, 78, self.w - 1, self.h - 32)


# ---- Processes ----


def processes():
    """Every process: {pid: (name, state, parent, process group, start time)}."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        found[int(entry)] = (stat[stat.index("(") + 1:stat.rindex(")")], fields[0], int(fields[1]), int(fields[2]),
                             int(fields[19]))
    return found


def group_alive(pgid):
    """Whether the program or an engine process of its group `pgid` lives
    (helpers of the desktop it may have started, like the accessibility
    bus, do not count)."""
    return any(state != "Z" and group == pgid and (name == "zimbrel" or name.startswith("WebKit"))
               for name, state, _, group, _ in processes().values())


def web_processes(root):
    """The web content processes started on behalf of `root`, oldest first."""
    table = processes()
    parents = {pid: parent for pid, (_, _, parent, _, _) in table.items()}

    def descends(pid):
        while pid > 1:
            if pid == root:
                return True
            pid = parents.get(pid, 0)
        return False

    found = [p for p, (name, *_) in table.items() if name.startswith("WebKitWebProces") and descends(p)]
    return sorted(found, key=lambda p: table[p][4])


# ---- The demo portal's pages ----


def game_centre(page):
    """How far a picture of the page area looks like the game centre page: a
    dict of measures with their least values, and whether all are met. The
    page has a sky-blue header band 52 pixels high, a light background with
    white cards, the deep-blue heading and the orange blocks of the first
    game's card."""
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


def wait_game_centre(session, window, name="first-tab", timeout=30):
    """Screenshots until the page area shows the game centre; the last screenshot."""
    def loaded(image):
        return game_centre(window.on(image, *window.page_area()))[1]
    return session.wait_screen(name, loaded, timeout=timeout)


# ---- The program's own surface ----

LINE = (10, 152, 222)  # the separators between the caption buttons (bitmap 134)


def device(v, scale):
    """A figure of the program's 96-DPI layout in device pixels at `scale`,
    as every host maps it (halves up)."""
    return int(v * scale + 0.5)


def check_close_box(session, win, title, scale=1):
    """The close button of the window at `win` (device pixels at `scale`)
    asks in a box titled `title`: Escape (Cancel) keeps the program and its
    window, Return (OK) ends it with code 0. The program must know where its
    window is to find the button under the pointer."""
    W = round(win.w / scale)
    close = (win.x + device(W - 40 + 17, scale), win.y + device(11, scale))
    session.click(*close)
    wait_until(lambda: session.windows_named(title), 5, what="the close confirmation")
    session.screenshot("close-box")
    session.key("Escape")
    wait_until(lambda: not session.windows_named(title), 5, what="the box to close on Escape")
    if not session.alive() or session.window() is None:
        raise Failure("cancelling the confirmation ended or hid the program")
    session.click(*close)
    wait_until(lambda: session.windows_named(title), 5, what="the close confirmation again")
    session.key("Return")
    code = session.wait_exit(10)
    if code != 0:
        raise Failure(f"{session.binary.name} exited with {code} after OK")


def art_scale(scale):
    """The scale of the art a display at `scale` shows: the one drawn for it
    or the next larger."""
    return 1 if scale <= 1 else 1.5 if scale <= 1.5 else 2


def check_caption_buttons(shot, win, maximized=False, scale=1):
    """Minimize, maximize (restore when maximized) and close at W - 110 + 35 i,
    each showing its normal or its focus (hover) picture, and the separators
    in the gaps; on a display at `scale`, in device pixels and with the
    pictures drawn for it."""
    W = round(win.w / scale)

    def d(v):
        return device(v, scale)
    middle = ("restore", 149, 148) if maximized else ("maximize", 136, 135)
    for i, (name, normal, focus) in enumerate((("minimize", 139, 138), middle, ("close", 131, 130))):
        left = d(W - 110 + 35 * i)
        seen = win.on(shot, left, 0, left + d(34), d(22))
        best = max(seen.match(bitmap(n, art_scale(scale)), ignore=FRAME) for n in (normal, focus))
        if best < 0.98:
            raise Failure(f"{name} button at ({left}, 0): matches its pictures at only {best:.1%}")
    for left in (W - 76, W - 41):
        share = win.on(shot, d(left), 0, d(left + 1), d(19)).share(LINE)
        if share < 0.95:
            raise Failure(f"separator at x {d(left)}: only {share:.1%} RGB{LINE}")


def wait_laid_out(session, win, name, maximized=False):
    """The layout follows the window's size: caption buttons at the right
    edge, the game centre filling the page area."""
    def laid_out(image):
        try:
            check_caption_buttons(image, win, maximized)
        except Failure:
            return False
        return game_centre(win.on(image, *win.page_area()))[1]
    try:
        session.wait_screen(name, laid_out, timeout=10)
    except Failure:
        shot = Image.from_png(session.shots[-1])
        check_caption_buttons(shot, win, maximized)  # says what is wrong, if this is
        measures, _ = game_centre(win.on(shot, *win.page_area()))
        raise Failure("the page does not fill the page area: " + describe(measures)) from None


def arguments(description, helpers=None, flags=None):
    """The command line every end-to-end test takes, plus a required option
    for each of `helpers` ({name: help}): the test's helper programs, and a
    switch for each of `flags` ({name: help})."""
    parser = argparse.ArgumentParser(description=description)
    for name, text in (helpers or {}).items():
        parser.add_argument(f"--{name}", required=True, help=text)
    for name, text in (flags or {}).items():
        parser.add_argument(f"--{name}", action="store_true", help=text)
    parser.add_argument("--binary", required=True, help="the zimbrel program")
    parser.add_argument("--portal", default="http://127.0.0.1:8765", help="the portal base address it was built with")
    parser.add_argument("--out", required=True, help="folder for screenshots and logs")
    parser.add_argument("--display", default=os.environ.get("ZIMBREL_E2E_DISPLAY"),
                        help="an X display to use instead of a new Xvfb")
    return parser.parse_args()


def run(checks):
    """Runs a test's checks, each a (description, callable); prints a line per
    check and returns the process exit code."""
    failed = 0
    for description, check in checks:
        try:
            check()
            print(f"ok   {description}", flush=True)
        except Failure as e:
            failed += 1
            print(f"FAIL {description}: {e}", flush=True)
        except Exception as e:  # a broken step must not hide the checks after it
            failed += 1
            print(f"FAIL {description}: {type(e).__name__}: {e}", flush=True)
    print(f"{len(checks) - failed} passed, {failed} failed", flush=True)
    return 1 if failed else 0
