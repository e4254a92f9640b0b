#!/usr/bin/env python3
"""The desktop program against WebKitGTK's MiniBrowser, on one Xvfb display
and the demo portal: start-up time, memory with 1 and with N tabs, idle CPU.

Both programs run with fresh cache, data, config and home folders every time.
The demo portal runs through timed_portal.py, which logs when each response
left the server; that log and whole-screen grabs are how completion is seen
from outside, the same way for both programs (see bench/README.md).

    desktop_bench.py --zimbrel BIN --minibrowser BIN --port PORT --work DIR --out FILE.json
"""

import argparse
import json
import os
import statistics
import sys
import time
from pathlib import Path

import proctree
from desktop_session import Failure, Portal, Run, Xvfb
from launcher_tabs import FIRST_PAGE, open_launcher_tabs

IDLE_WINDOWS = ((2, 12), (15, 25))  # seconds after load


def base_url(port):
    return f"http://127.0.0.1:{port}"


# ---- Start-up ----


def startup(programs, portal, display, work, runs):
    """Seconds from process start to the first page's last response, and to
    the page on the screen, for each program; alternating which goes first."""
    out = {name: {"loaded": [], "shown": [], "requests": None, "failed": []} for name in programs}
    for i in range(runs):
        order = list(programs) if i % 2 == 0 else list(reversed(programs))
        said = []
        for name in order:
            mark = portal.mark()
            run = Run(name, programs[name]([FIRST_PAGE]), display, work)
            try:
                run.rest_pointer()
                shown = run.wait_shown()
                entries, last = portal.wait_loaded(mark, [FIRST_PAGE])
                out[name]["loaded"].append(last - run.started)
                out[name]["shown"].append(shown - run.started)
                out[name]["requests"] = [path for _, _, path in entries]
                said.append(f"{name} {last - run.started:.2f} s / {shown - run.started:.2f} s")
            except Failure as e:
                out[name]["failed"].append(str(e))
                said.append(f"{name} failed: {e}")
            finally:
                run.stop()
            time.sleep(0.5)
        print(f"  start-up run {i + 1}/{runs} (loaded / on screen): " + ", ".join(said), flush=True)
    for name in programs:
        for key in ("loaded", "shown"):
            out[name][key + "_median"] = median_of(out[name][key])
    return out


# ---- Memory and idle CPU ----


def measure_case(name, command, pages, portal, display, work, want_tabs):
    """One run of one program: load, open tabs (the launcher), then idle CPU
    in the two windows after load and the memory; returns those figures and
    the pages open in tabs."""
    mark = portal.mark()
    run = Run(name, command, display, work)
    cpu = proctree.CpuRecorder(run.process.pid)
    cpu.start()
    try:
        run.rest_pointer()
        _, loaded = portal.wait_loaded(mark, pages)
        how = None
        if want_tabs > 1 and name == "zimbrel":
            pages, how = open_launcher_tabs(run, portal, want_tabs)
            loaded = portal.since(mark)[-1][0]
        elif len(pages) > 1:
            show_each_tab(run, len(pages))
            loaded = max(loaded, time.monotonic())
        last_end = max(end for _, end in IDLE_WINDOWS)
        time.sleep(max(0.0, loaded + last_end + 0.6 - time.monotonic()))
        cpu.stop()
        memory = proctree.memory(run.process.pid)
        names = proctree.names(run.process.pid)
        by_kind = []
        for start, end in IDLE_WINDOWS:
            kinds = {}
            for pid, share in (cpu.percent_by_pid(loaded + start, loaded + end) or {}).items():
                kinds[names.get(pid, "gone")] = kinds.get(names.get(pid, "gone"), 0.0) + share
            by_kind.append(kinds)
        figures = {
            "cpu_percent": [cpu.percent(loaded + start, loaded + end) for start, end in IDLE_WINDOWS],
            "cpu_by_process": by_kind,
            "pss_kib": memory["total_kib"],
            "processes": memory["processes"],
            "tabs": len(pages),
            "window": run.window(),
        }
        return figures, pages, how
    finally:
        if cpu.is_alive():
            cpu.stop()
        run.stop()


def show_each_tab(run, count):
    """Brings each of MiniBrowser's tabs to the front once, ending on the
    last, as the launcher showed each tab it opened and ends on its last."""
    for _ in range(count - 1):
        run.keys("ctrl+Page_Down")
        time.sleep(1.5)
    run.rest_pointer()


def median_of(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def memory_and_cpu(programs, portal, display, work, runs, want_tabs):
    """Steady-state figures with 1 tab and with as many tabs as the launcher
    opens by clicks (up to `want_tabs`); MiniBrowser gets the same pages."""
    out = {name: {} for name in programs}
    pages_for_many = None
    notes = []
    for i in range(runs):
        for tabs in ("1", "many"):
            # The launcher goes first: its tabs decide MiniBrowser's pages.
            for name in programs:
                if tabs == "many" and name != "zimbrel" and pages_for_many is None:
                    continue
                pages = pages_for_many if tabs == "many" and name != "zimbrel" else [FIRST_PAGE]
                try:
                    figures, pages, how = measure_case(name, programs[name](pages), pages, portal, display, work,
                                                       want_tabs if tabs == "many" else 1)
                except Failure as e:
                    notes.append(f"{name}, {tabs} tab(s), run {i + 1}: not measured: {e}")
                    print(f"  {notes[-1]}", flush=True)
                    continue
                if how is not None:
                    if pages_for_many is None:
                        pages_for_many = pages
                        notes.append(f"{len(pages)} tabs opened in the launcher by clicks; {how}")
                    elif pages != pages_for_many:
                        notes.append(f"run {i + 1} opened {len(pages)} tabs, not {len(pages_for_many)}: left out")
                        continue
                out[name].setdefault(tabs, []).append(figures)
                cpu = " / ".join("-" if c is None else f"{c:.2f} %" for c in figures["cpu_percent"])
                print(f"  {name}, {len(pages)} tab(s), run {i + 1}/{runs}: PSS {figures['pss_kib'] / 1024:.0f} MiB, "
                      f"CPU {cpu}", flush=True)
                time.sleep(0.5)
    summary = {}
    for name, by_tabs in out.items():
        summary[name] = {}
        for tabs, figures in by_tabs.items():
            summary[name][tabs] = {
                "tabs": figures[0]["tabs"],
                "pss_mib_median": statistics.median(f["pss_kib"] for f in figures) / 1024,
                "cpu_early_median": median_of(f["cpu_percent"][0] for f in figures),
                "cpu_late_median": median_of(f["cpu_percent"][1] for f in figures),
                "by_process_mib": by_process(figures),
                "cpu_early_by_process": median_by_kind(f["cpu_by_process"][0] for f in figures),
                "cpu_late_by_process": median_by_kind(f["cpu_by_process"][1] for f in figures),
                "window": figures[0]["window"],
                "runs": figures,
            }
    return summary, notes


def median_by_kind(dicts):
    """Median of each key over several {kind: value} records (missing counts as 0)."""
    dicts = list(dicts)
    kinds = sorted({k for d in dicts for k in d})
    return {k: statistics.median(d.get(k, 0.0) for d in dicts) for k in kinds}


def by_process(figures):
    """Median PSS of each kind of process (by name, summed within a run), in MiB."""
    kinds = {}
    for f in figures:
        sums = {}
        for p in f["processes"]:
            sums[p["name"]] = sums.get(p["name"], 0) + p["pss_kib"]
        for kind, kib in sums.items():
            kinds.setdefault(kind, []).append(kib / 1024)
    return {kind: statistics.median(values) for kind, values in sorted(kinds.items())}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zimbrel", required=True)
    parser.add_argument("--minibrowser", required=True)
    parser.add_argument("--port", type=int, required=True, help="the portal port the launcher was built for")
    parser.add_argument("--work", required=True)
    parser.add_argument("--startup-runs", type=int, default=7)
    parser.add_argument("--runs", type=int, default=3, help="runs of each memory and CPU figure")
    parser.add_argument("--tabs", type=int, default=10)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    work = Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    base = base_url(args.port)
    programs = {
        "zimbrel": lambda pages: [args.zimbrel],  # opens its first page by itself
        "minibrowser": lambda pages: [args.minibrowser] + [base + p for p in pages],
    }
    xvfb = portal = None
    try:
        xvfb = Xvfb()
        portal = Portal(args.port, work / "portal.log")
        print(f"desktop: display {xvfb.display}, portal {base}", flush=True)
        result = {"loadavg_start": os.getloadavg()}
        result["startup"] = startup(programs, portal, xvfb.display, work, args.startup_runs)
        result["steady"], result["notes"] = memory_and_cpu(programs, portal, xvfb.display, work, args.runs,
                                                           args.tabs)
        result["loadavg_end"] = os.getloadavg()
    finally:
        if portal is not None:
            portal.stop()
        if xvfb is not None:
            xvfb.stop()
    Path(args.out).write_text(json.dumps(result, indent=2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
