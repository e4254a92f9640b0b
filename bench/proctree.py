"""Process trees, memory and CPU time of running programs, read from /proc.

A browser built on WebKit is several processes: the program itself, its web
processes and its network process. The figures here sum over the whole tree
of processes below the one that was started."""

import os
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


def cpu_percent(root, start, end, origin):
    """Share of one core the tree used between `start` and `end` seconds
    after the monotonic time `origin`. Sleeps until then. Processes that
    appear or end inside the window count with what they have at each end.
    A window that began less than a second ago starts now and keeps its
    length; None when it began earlier."""
    late = max(0.0, time.monotonic() - (origin + start))
    if late > 1.0:
        return None
    origin += late
    _sleep_until(origin + start)
    before = cpu_seconds(root)
    t0 = time.monotonic()
    _sleep_until(origin + end)
    after = cpu_seconds(root)
    t1 = time.monotonic()
    used = sum(after[pid] - before.get(pid, 0.0) for pid in after)
    return 100.0 * used / (t1 - t0)


def _sleep_until(moment):
    delay = moment - time.monotonic()
    if delay > 0:
        time.sleep(delay)
