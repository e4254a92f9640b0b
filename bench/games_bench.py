#!/usr/bin/env python3
"""Frame rate of game pages: the launcher against MiniBrowser (default
settings and compositing off) and Chromium in app mode, on one Xvfb display.

Each page of demo-site/bench counts its own requestAnimationFrame callbacks
and reports them to the portal once a second (GET /bench/fps); the portal's
log is read back, the same way for every program. The launcher's first tab
gets the page through a redirect of its first page. Programs run one after
the other, page by page, interleaved; each run has fresh folders.

    games_bench.py --zimbrel BIN --minibrowser BIN --chromium BIN --port PORT --work DIR --out FILE.json
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time
import urllib.parse
from pathlib import Path

import proctree
from desktop_session import Failure, Portal, Run, Xvfb
from launcher_tabs import FIRST_PAGE

PAGES = {"canvas": "/bench/canvas.html", "webgl": "/bench/webgl.html", "css": "/bench/css.html"}
WINDOW = (1000, 800)  # the launcher's own size; the references are given the same
WEBKIT = ("minibrowser", "minibrowser-nocomp")  # the engine's own configurations


def reports(portal, mark, page):
    """(time, frames, ms) of each frame report of `page` since `mark`, and the
    reason the page gave if it could not run."""
    out, failed = [], None
    for t, _, path in portal.since(mark):
        if not path.startswith("/bench/fps?"):
            continue
        query = urllib.parse.parse_qs(path.split("?", 1)[1])
        if query.get("page", [""])[0] != page:
            continue
        if "failed" in query:
            failed = query["failed"][0]
        elif "frames" in query:
            out.append((t, int(query["frames"][0]), float(query["ms"][0])))
    return out, failed


def commands(args, url, home):
    """The command line and extra environment of each program for one page."""
    chromium = [args.chromium, f"--user-data-dir={home}/chromium-profile", "--no-first-run",
                "--no-default-browser-check", "--disable-features=Translate", "--password-store=basic",
                f"--window-size={WINDOW[0]},{WINDOW[1]}", "--window-position=0,0", f"--app={url}"]
    if os.geteuid() == 0:
        chromium.insert(1, "--no-sandbox")  # Chromium refuses to run as root with its sandbox
    return {
        "zimbrel": ([args.zimbrel], None),  # opens its first page, redirected to `url`
        "minibrowser": ([args.minibrowser, url], None),
        # WebKitGTK's own switch: pages painted without accelerated compositing.
        "minibrowser-nocomp": ([args.minibrowser, url], {"WEBKIT_DISABLE_COMPOSITING_MODE": "1"}),
        "chromium": (chromium, None),
    }


def measure(name, command, env, page, portal, xvfb, work, warmup, seconds, shot):
    mark = portal.mark()
    run = Run(name, command, xvfb.display, work, env)
    cpu = proctree.CpuRecorder(run.process.pid)
    server = proctree.CpuRecorder(xvfb.process.pid)
    cpu.start()
    server.start()
    try:
        time.sleep(1)
        if not run.alive():
            raise Failure(f"{name} exited with {run.process.returncode}")
        run.rest_pointer()
        win = run.window()
        if name.startswith("minibrowser") and win[2:] != WINDOW:
            run.xdo("windowsize", "--sync", run.window_id(), str(WINDOW[0]), str(WINDOW[1]))
            win = run.window()
        deadline = time.monotonic() + 60
        while True:
            got, failed = reports(portal, mark, page)
            if failed or got:
                break
            if not run.alive() or time.monotonic() > deadline:
                raise Failure(f"{name}: no frame report from {page}")
            time.sleep(0.2)
        first = got[0][0] if got else time.monotonic()
        start, end = first + warmup, first + warmup + seconds
        if shot is not None:
            time.sleep(max(0.0, start - time.monotonic()))
            env_x = {"DISPLAY": xvfb.display}
            subprocess.run(["import", "-window", "root", str(shot)], env=env_x, capture_output=True)
        time.sleep(max(0.0, end + 0.7 - time.monotonic()))
        cpu.stop()
        server.stop()
        got, failed = reports(portal, mark, page)
        if failed:
            return {"failed": failed, "window": win}
        inside = [r for r in got if start <= r[0] <= end]
        if len(inside) < seconds // 2:
            raise Failure(f"{name}: only {len(inside)} frame reports in {seconds} s")
        frames = sum(r[1] for r in inside)
        # CPU over the time the reports inside cover: from the one before the first.
        covered = (inside[0][0] - inside[0][2] / 1000, inside[-1][0])
        tree = cpu.percent(*covered)
        x = server.percent(*covered)
        span = covered[1] - covered[0]
        return {
            "fps": [1000 * r[1] / r[2] for r in inside],
            "fps_median": statistics.median(1000 * r[1] / r[2] for r in inside),
            "frames": frames,
            "cpu_percent": tree,
            "cpu_ms_per_frame": None if tree is None else 10 * tree * span / frames,
            "x_cpu_ms_per_frame": None if x is None else 10 * x * span / frames,
            "window": win,
        }
    finally:
        for recorder in (cpu, server):
            if recorder.is_alive():
                recorder.stop()
        run.stop()


def summarize(results):
    out = {}
    for page, by_program in results.items():
        out[page] = {}
        for name, runs in by_program.items():
            done = [r for r in runs if "fps_median" in r]
            entry = {"runs": runs}
            if done:
                entry["fps_median"] = statistics.median(r["fps_median"] for r in done)
                entry["cpu_percent"] = statistics.median(r["cpu_percent"] for r in done)
                entry["cpu_ms_per_frame"] = statistics.median(r["cpu_ms_per_frame"] for r in done)
                entry["x_cpu_ms_per_frame"] = statistics.median(r["x_cpu_ms_per_frame"] for r in done)
            else:
                entry["failed"] = "; ".join(sorted({r.get("failed", "") for r in runs}))
            out[page][name] = entry
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zimbrel", required=True)
    parser.add_argument("--minibrowser", required=True)
    parser.add_argument("--chromium", required=True)
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, default=2)
    parser.add_argument("--warmup", type=float, default=5)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--pages", default=",".join(PAGES))
    parser.add_argument("--programs", default="zimbrel,minibrowser,minibrowser-nocomp,chromium")
    parser.add_argument("--shots", help="folder for a screen grab of each page in each program (first run)")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    work = Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    pages = args.pages.split(",")
    programs = args.programs.split(",")
    base = f"http://127.0.0.1:{args.port}"
    results = {page: {name: [] for name in programs} for page in pages}
    notes = []
    xvfb = None
    result = {"loadavg_start": os.getloadavg(), "warmup_s": args.warmup, "measured_s": args.seconds}
    try:
        xvfb = Xvfb()
        print(f"games: display {xvfb.display}, portal {base}", flush=True)
        for i in range(args.runs):
            # Interleaved: each page in every program, the order turned round every other run.
            order = programs if i % 2 == 0 else list(reversed(programs))
            for page in pages:
                portal = Portal(args.port, work / "portal.log", {FIRST_PAGE: PAGES[page]})
                try:
                    said = []
                    for name in order:
                        command, env = commands(args, base + PAGES[page], work / f"{name}-home")[name]
                        shot = Path(args.shots) / f"games-{page}-{name}.png" if args.shots and i == 0 else None
                        for attempt in range(2):  # once more after a start that failed
                            try:
                                r = measure(name, command, env, page, portal, xvfb, work, args.warmup,
                                            args.seconds, shot)
                                break
                            except Failure as e:
                                r = {"failed": str(e)}
                                notes.append(f"{page}, {name}, run {i + 1}, attempt {attempt + 1}: {e}")
                        results[page][name].append(r)
                        if "fps_median" in r:
                            said.append(f"{name} {r['fps_median']:.1f} fps, {r['cpu_percent']:.0f} % "
                                        f"({r['cpu_ms_per_frame']:.1f} ms/frame)")
                        else:
                            said.append(f"{name} failed: {r['failed']}")
                        time.sleep(0.5)
                    print(f"  {page}, run {i + 1}/{args.runs}: " + ", ".join(said), flush=True)
                finally:
                    portal.stop()
    finally:
        if xvfb is not None:
            xvfb.stop()
    result["pages"] = summarize(results)
    result["notes"] = notes
    result["loadavg_end"] = os.getloadavg()
    Path(args.out).write_text(json.dumps(result, indent=2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
