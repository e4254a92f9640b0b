"""The programs under test and their surroundings: a virtual X display,
the demo portal with its response log, and one program run with fresh
folders. Standard library only."""

import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

import screen

HERE = Path(__file__).resolve().parent
SCREEN_SIZE = (1280, 1024)
WARM = (255, 138, 61)  # the orange blocks of the game centre's first card
WARM_SHOWN = 300  # that many orange pixels on the screen: the game centre is shown
QUIET = 1.0  # seconds without a request that end a page's loading


class Failure(RuntimeError):
    pass


def pinned(command):
    """`command` run on the cores of ZIMBREL_BENCH_CPUS (taskset's list, e.g.
    "2,3"), when it is set: the programs under test and their X server then
    share those cores whatever else the machine runs, and the driver stays off them."""
    cpus = os.environ.get("ZIMBREL_BENCH_CPUS", "").strip()
    return ["taskset", "-c", cpus, *command] if cpus else list(command)


# ---- Surroundings: display, portal, log ----


class Xvfb:
    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(pinned(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{SCREEN_SIZE[0]}x{SCREEN_SIZE[1]}x24",
             "-nolisten", "tcp"]), pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.stop()
            raise Failure("Xvfb did not start")
        self.display = f":{number}"

    def stop(self):
        stop_process(self.process)


class Portal:
    """timed_portal.py on a port of our own, and its log."""

    def __init__(self, port, log, redirects=None):
        self.log = Path(log)
        self.log.write_text("")
        extra = [f"--redirect={source}={target}" for source, target in (redirects or {}).items()]
        self.process = subprocess.Popen([sys.executable, str(HERE / "timed_portal.py"), "--port", str(port),
                                         "--log", str(self.log), *extra], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True, start_new_session=True)
        line = self.process.stdout.readline()
        if not line.startswith("serving"):
            stop_process(self.process)
            raise Failure(f"the timed portal did not start on port {port}: {line.strip()}")

    def mark(self):
        return self.log.stat().st_size

    def since(self, mark):
        """(time, status, path) of every response sent after `mark`."""
        with open(self.log) as f:
            f.seek(mark)
            lines = f.read().splitlines()
        entries = []
        for line in lines:
            t, status, path = line.split(" ", 2)
            entries.append((float(t), int(status), path))
        return entries

    def wait_loaded(self, mark, pages, timeout=60):
        """Waits until every path of `pages` has been requested and the portal
        has then been quiet for QUIET seconds; returns the requests and the
        time of the last response."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            entries = self.since(mark)
            seen = {path for _, _, path in entries}
            if entries and all(page in seen for page in pages) and time.monotonic() - entries[-1][0] >= QUIET:
                return entries, entries[-1][0]
            time.sleep(0.05)
        raise Failure(f"pages {pages} not loaded within {timeout} s; seen {[e[2] for e in self.since(mark)]}")

    def stop(self):
        stop_process(self.process)


def stop_process(process, grace=5):
    """Ends a process started in its own session, with everything in its group."""
    if process is None or process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


class Run:
    """One program started with fresh folders on the display."""

    def __init__(self, name, command, display, work, extra_env=None):
        self.name = name
        self.display = display
        self.home = Path(work) / f"{name}-home"
        shutil.rmtree(self.home, ignore_errors=True)
        for sub in ("cache", "data", "config", "home", "runtime"):
            (self.home / sub).mkdir(parents=True)
        (self.home / "runtime").chmod(0o700)
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        env.update({
            "DISPLAY": display,
            "GDK_BACKEND": "x11",
            "HOME": str(self.home / "home"),
            "XDG_CACHE_HOME": str(self.home / "cache"),
            "XDG_DATA_HOME": str(self.home / "data"),
            "XDG_CONFIG_HOME": str(self.home / "config"),
            "XDG_RUNTIME_DIR": str(self.home / "runtime"),
            "NO_AT_BRIDGE": "1",
        })
        env.update(extra_env or {})
        self.log = open(self.home / "output.log", "wb")
        self.started = time.monotonic()
        self.process = subprocess.Popen(pinned(command), env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        self.window_pid = self.process.pid  # another when the program runs under a tool

    def alive(self):
        return self.process.poll() is None

    def wait_shown(self, timeout=60):
        """Grabs the screen until the game centre's orange blocks show; the time of that grab."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.alive():
                raise Failure(f"{self.name} exited with {self.process.returncode}")
            grab = screen.Grab(self.display)
            taken = time.monotonic()
            if grab.count(WARM) >= WARM_SHOWN:
                return taken
            time.sleep(0.03)
        raise Failure(f"{self.name}: the game centre did not show within {timeout} s")

    def xdo(self, *args):
        try:
            return subprocess.run(["xdotool", *args], env={"DISPLAY": self.display}, capture_output=True, text=True,
                                  timeout=15)
        except subprocess.TimeoutExpired:
            # xdotool waits for ever on a display that went away.
            raise Failure(f"xdotool {args[0]} did not answer on {self.display}")

    def window(self, timeout=30):
        """(x, y, width, height) of the program's largest visible window."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            best = None
            for wid in self.xdo("search", "--onlyvisible", "--pid", str(self.window_pid)).stdout.split():
                values = dict(line.split("=", 1) for line in self.xdo("getwindowgeometry", "--shell", wid).stdout.split()
                              if "=" in line)
                try:
                    rect = tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
                except (KeyError, ValueError):
                    continue
                if best is None or rect[2] * rect[3] > best[2] * best[3]:
                    best = rect
            if best is not None and best[2] > 50 and best[3] > 50:
                return best
            time.sleep(0.2)
        raise Failure(f"{self.name}: no window")

    def click(self, x, y):
        self.xdo("mousemove", "--sync", str(x), str(y))
        self.xdo("click", "1")

    def window_id(self):
        """The X id of the program's largest visible window."""
        best, area = None, 0
        for wid in self.xdo("search", "--onlyvisible", "--pid", str(self.window_pid)).stdout.split():
            values = dict(line.split("=", 1) for line in self.xdo("getwindowgeometry", "--shell", wid).stdout.split()
                          if "=" in line)
            size = int(values.get("WIDTH", 0)) * int(values.get("HEIGHT", 0))
            if size > area:
                best, area = wid, size
        return best

    def keys(self, *names):
        """Key presses into the program's window, given the keyboard focus first."""
        wid = self.window_id()
        if wid is None:
            raise Failure(f"{self.name}: no window for keys")
        self.xdo("windowfocus", "--sync", wid)
        self.xdo("key", "--clearmodifiers", *names)

    def rest_pointer(self):
        """The pointer off every window, so no hover state costs anything."""
        self.xdo("mousemove", "--sync", str(SCREEN_SIZE[0] - 1), str(SCREEN_SIZE[1] - 1))

    def stop(self):
        stop_process(self.process)
        self.log.close()
        shutil.rmtree(self.home, ignore_errors=True)
