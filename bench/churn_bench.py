#!/usr/bin/env python3
"""Tab churn: the launcher's memory over many tabs opened and closed.

The launcher shows its game centre; then, `--cycles` times, a real click on
the navigation link "首页" opens the home page in a second tab, and once the
portal has sent that page, a click on the tab's close button closes it.
The main process's resident memory (VmRSS), its open descriptors and the
number of processes of its tree are read at the start and every `--every`
cycles. `--wrap` runs the launcher under a tool (e.g. heaptrack).

    churn_bench.py --zimbrel BIN --port PORT --work DIR --out FILE.json [--cycles 400] [--wrap "heaptrack -o F"]
"""

import argparse
import json
import os
import shlex
import sys
import time
from pathlib import Path

import proctree
from desktop_session import Failure, Portal, Run, Xvfb
from launcher_tabs import FIRST_PAGE, HOME_PAGE, NAV_HOME, tab_opened

SECOND_CLOSE = (306, 64)  # the second tab's close button, window client coordinates


def status(pid):
    """VmRSS in KiB and the open descriptors of one process."""
    with open(f"/proc/{pid}/status") as f:
        rss = next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))
    return rss, len(os.listdir(f"/proc/{pid}/fd"))


def wait_request(portal, mark, path, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if any(p == path for _, _, p in portal.since(mark)):
            return
        time.sleep(0.05)
    raise Failure(f"{path} was not requested within {timeout} s")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zimbrel", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--cycles", type=int, default=400)
    parser.add_argument("--every", type=int, default=25)
    parser.add_argument("--wrap", default="", help="a command the launcher runs under")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    work = Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    xvfb = portal = run = None
    samples = []
    result = {"loadavg_start": os.getloadavg(), "cycles": args.cycles, "wrapped": args.wrap or None}
    try:
        xvfb = Xvfb()
        portal = Portal(args.port, work / "portal.log")
        mark = portal.mark()
        run = Run("zimbrel", shlex.split(args.wrap) + [args.zimbrel], xvfb.display, work)
        portal.wait_loaded(mark, [FIRST_PAGE], timeout=120)
        # The launcher itself: under a tool, the started process is the tool's.
        main_pid = next((p for p, k in sorted(proctree.names(run.process.pid).items()) if k == "zimbrel"),
                        run.process.pid)
        run.window_pid = main_pid
        win = run.window()
        time.sleep(2)

        def sample(cycle):
            rss, fds = status(main_pid)
            samples.append({"cycle": cycle, "t": time.monotonic(), "rss_kib": rss, "fds": fds,
                            "processes": len(proctree.tree(run.process.pid))})

        sample(0)
        for cycle in range(1, args.cycles + 1):
            mark = portal.mark()
            run.click(win[0] + NAV_HOME[0], win[1] + NAV_HOME[1])
            wait_request(portal, mark, HOME_PAGE)
            time.sleep(0.3)
            if not tab_opened(run, win, 1):
                raise Failure(f"cycle {cycle}: no second tab")
            run.click(win[0] + SECOND_CLOSE[0], win[1] + SECOND_CLOSE[1])
            deadline = time.monotonic() + 10
            while tab_opened(run, win, 1):
                if time.monotonic() > deadline:
                    raise Failure(f"cycle {cycle}: the second tab did not close")
                time.sleep(0.05)
            if cycle % args.every == 0 or cycle == args.cycles:
                run.rest_pointer()
                time.sleep(0.5)
                sample(cycle)
                print(f"  cycle {cycle}: RSS {samples[-1]['rss_kib'] / 1024:.1f} MiB, {samples[-1]['fds']} fds, "
                      f"{samples[-1]['processes']} processes", flush=True)
    finally:
        if run is not None:
            run.stop()
        if portal is not None:
            portal.stop()
        if xvfb is not None:
            xvfb.stop()
    result["samples"] = samples
    result["loadavg_end"] = os.getloadavg()
    Path(args.out).write_text(json.dumps(result, indent=2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
