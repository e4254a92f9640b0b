"""Process trees, memory and CPU time of running programs, read from /proc.

A browser built on WebKit is several processes: the program itself, its web
processes and its network process. The figures here sum over the whole tree
of processes below the one that was started."""

import os
import threading
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def _stat_fields(pid):
    """Fields of /proc/PID/stat after the command name (field 3 is [0])."""
    with open(f"/proc/{pid}/stat") as f:
        text = f.read()
    return text[text.rindex(")") + 2:].split()


def _name(pid):
    with open(f"/proc/{pid}/comm") as f:
        return f.read().strip()


def tree(root):
    """The pids of `root` and of all its descendants still alive."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            ppid = int(_stat_fields(entry)[1])
        except (OSError, ValueError, IndexError):
            continue  # gone meanwhile
        children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        if pid != root and pid in found:
            continue
        if pid == root and not os.path.exists(f"/proc/{root}"):
            continue
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def pss_kib(pid):
    """Proportional set size of one process in KiB, or None when it is gone."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        return None
    return None


def memory(root):
    """PSS of the tree: the total and each process's share, in KiB."""
    parts = []
    for pid in tree(root):
        pss = pss_kib(pid)
        if pss is not None:
            try:
                parts.append({"pid": pid, "name": _name(pid), "pss_kib": pss})
            except OSError:
                pass
    return {"total_kib": sum(p["pss_kib"] for p in parts), "processes": parts}


def names(root):
    """The command name of each process of the tree, by pid."""
    out = {}
    for pid in tree(root):
        try:
            out[pid] = _name(pid)
        except OSError:
            pass
    return out


def kinds(root):
    """The part each process of the tree plays, by pid: "ui" (the started
    program), "web", "gpu", "network" or "other", from WebKit's process
    names and Chromium's --type= switches."""
    out = {}
    for pid in tree(root):
        try:
            name = _name(pid)
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                args = f.read()  # Chromium rewrites its arguments as one string
        except OSError:
            continue
        kind = "other"
        if pid == root:
            kind = "ui"
        elif name.startswith("WebKitWebProces") or b"--type=renderer" in args:
            kind = "web"
        elif name.startswith("WebKitGPUProces") or b"--type=gpu-process" in args:
            kind = "gpu"
        elif name.startswith("WebKitNetworkPr") or b"--utility-sub-type=network.mojom.NetworkService" in args:
            kind = "network"
        out[pid] = kind
    return out


def cpu_seconds(root):
    """utime + stime of every process of the tree, by pid, in seconds."""
    times = {}
    for pid in tree(root):
        try:
            fields = _stat_fields(pid)
            times[pid] = (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
        except (OSError, ValueError, IndexError):
            pass
    return times


class CpuRecorder(threading.Thread):
    """Samples the CPU time of a process tree twice a second in the
    background, so that windows relative to a moment known only later (the
    end of a load) can be read afterwards, however late the driver learns it."""

    def __init__(self, root, interval=0.5):
        super().__init__(daemon=True)
        self.root, self.interval = root, interval
        self.samples = []  # (monotonic time, {pid: seconds})
        self._halt = threading.Event()

    def run(self):
        while not self._halt.is_set():
            times = cpu_seconds(self.root)
            self.samples.append((time.monotonic(), times))
            self._halt.wait(self.interval)

    def stop(self):
        self._halt.set()
        self.join()

    def percent_by_pid(self, start, end):
        """Share of one core each process used between the monotonic times
        `start` and `end` (taken at the nearest samples inside), or None
        without samples there. Processes born inside count from zero."""
        inside = [s for s in self.samples if start <= s[0] <= end]
        if len(inside) < 2:
            return None
        (t0, before), (t1, after) = inside[0], inside[-1]
        return {pid: 100.0 * max(0.0, after[pid] - before.get(pid, 0.0)) / (t1 - t0) for pid in after}

    def percent(self, start, end):
        """Share of one core the whole tree used in that window, or None."""
        by_pid = self.percent_by_pid(start, end)
        return None if by_pid is None else sum(by_pid.values())
