#!/usr/bin/env python3
"""The launcher's cache walk against `find DIR -type f -delete`.

Both delete every file of the same fresh tree (100,000 small files in three
levels of folders, like a web cache) and keep the folders. Each run builds the
tree anew, flushes it to disk, then times the deleting command from its start
to its exit. Runs alternate between the two commands; the figure is the ratio
of the medians. Measured on a tmpfs and on an ext4 image mounted without
discard, each where it can be mounted.

    clear_folder_bench.py --walker BIN --work DIR [--runs N] --out FILE.json
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

FANOUT = (10, 10, 10)  # folders per level
FILES_PER_FOLDER = 100  # in the deepest folders: 10 * 10 * 10 * 100 = 100,000
CONTENT = b"x" * 64  # a small body, so every file holds data


def build_tree(root):
    root.mkdir()
    count = 0
    for a in range(FANOUT[0]):
        for b in range(FANOUT[1]):
            for c in range(FANOUT[2]):
                folder = root / f"{a:02x}" / f"{b:02x}" / f"{c:02x}"
                folder.mkdir(parents=True)
                for n in range(FILES_PER_FOLDER):
                    fd = os.open(folder / f"f{n:04d}", os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
                    os.write(fd, CONTENT)
                    os.close(fd)
                    count += 1
    return count


def files_left(root):
    return sum(len(files) for _, _, files in os.walk(root))


def folders_left(root):
    return sum(len(dirs) for _, dirs, _ in os.walk(root))


def timed(command):
    start = time.monotonic()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return time.monotonic() - start


def measure(place, walker, runs):
    """Median seconds of each command on trees under `place`."""
    commands = {
        "walker": lambda tree: [walker, str(tree)],
        "find": lambda tree: ["find", str(tree), "-type", "f", "-delete"],
    }
    times = {name: [] for name in commands}
    tree = place / "tree"
    for run in range(runs):
        # Alternate which one goes first, so drift hits both alike.
        order = list(commands) if run % 2 == 0 else list(reversed(commands))
        for name in order:
            shutil.rmtree(tree, ignore_errors=True)
            total = build_tree(tree)
            folders = folders_left(tree)
            os.sync()
            times[name].append(timed(commands[name](tree)))
            left = files_left(tree)
            if left != 0 or folders_left(tree) != folders:
                raise SystemExit(f"{name} left {left} of {total} files or removed folders in {tree}")
    shutil.rmtree(tree, ignore_errors=True)
    return {name: {"runs": values, "median": statistics.median(values)} for name, values in times.items()}


def mount(kind, work):
    """Mounts a fresh file system of `kind` under `work`; returns (path, cleanup, note)."""
    point = work / kind
    point.mkdir(parents=True, exist_ok=True)
    if kind == "tmpfs":
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2g", "zimbrel-bench", str(point)],
                              capture_output=True, text=True)
        if done.returncode == 0:
            return point, lambda: subprocess.run(["umount", str(point)], check=False), "tmpfs mounted for the run"
        shm = Path("/dev/shm")
        if shm.is_dir() and os.access(shm, os.W_OK):
            place = Path(os.path.join(shm, f"zimbrel-bench-{os.getpid()}"))
            place.mkdir()
            return place, lambda: shutil.rmtree(place, ignore_errors=True), "tmpfs not mountable: on /dev/shm"
        return None, None, f"no tmpfs: {done.stderr.strip()}"
    image = work / "ext4.img"
    subprocess.run(["truncate", "-s", "2G", str(image)], check=True)
    made = subprocess.run(["mkfs.ext4", "-q", "-F", "-E", "nodiscard", str(image)], capture_output=True, text=True)
    if made.returncode != 0:
        image.unlink()
        return None, None, f"mkfs.ext4 failed: {made.stderr.strip()}"
    done = subprocess.run(["mount", "-o", "loop,nodiscard", str(image), str(point)], capture_output=True, text=True)
    if done.returncode != 0:
        image.unlink()
        return None, None, f"ext4 image not mountable here: {done.stderr.strip()}"

    def cleanup():
        subprocess.run(["umount", str(point)], check=False)
        image.unlink(missing_ok=True)
    return point, cleanup, "ext4 image on a loop device, nodiscard"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--walker", required=True, help="the zimbrel-clear-folder program")
    parser.add_argument("--work", required=True, help="a scratch folder for the mount points")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    work = Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    results = {"loadavg_start": os.getloadavg()}
    for kind in ("tmpfs", "ext4"):
        place, cleanup, note = mount(kind, work)
        print(f"clear-folder on {kind}: {note}", flush=True)
        if place is None:
            results[kind] = {"skipped": note}
            continue
        try:
            results[kind] = measure(place, args.walker, args.runs)
            results[kind]["note"] = note
        finally:
            cleanup()
        r = results[kind]
        print(f"  walker {r['walker']['median'] * 1000:.0f} ms, find {r['find']['median'] * 1000:.0f} ms", flush=True)
    results["loadavg_end"] = os.getloadavg()
    Path(args.out).write_text(json.dumps(results, indent=2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
