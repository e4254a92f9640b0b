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
import screen
from desktop_session import Failure, Portal, Run, Xvfb
from launcher_tabs import FIRST_PAGE

# The pages and their addresses; a page's name is what it reports (fps.js).
PAGES = {
    "canvas": "/bench/canvas.html", "webgl": "/bench/webgl.html", "css": "/bench/css.html",
    # Real engines, each with its two renderers.
    "pixi-webgl": "/bench/pixi.html?mode=webgl", "pixi-canvas": "/bench/pixi.html?mode=canvas",
    "phaser-webgl": "/bench/phaser.html?mode=webgl", "phaser-canvas": "/bench/phaser.html?mode=canvas",
    # Our own pages with loads no program here draws at the frame clock.
    "canvas-heavy": "/bench/canvas.html?mode=heavy", "css-heavy": "/bench/css.html?mode=heavy",
    "webgl-heavy": "/bench/webgl.html?mode=heavy",
}
# Chromium finds no GPU here; its software WebGL has to be asked for, and is
# asked for only where a page draws with WebGL.
SWIFTSHADER = "chromium-swiftshader"
WINDOW = (1000, 800)  # the launcher's own size; the references are given the same
WEBKIT = ("minibrowser", "minibrowser-nocomp")  # the engine's own configurations
WHITE = (255, 255, 255)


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


def is_webgl(page):
    return "webgl" in page


def address(page, loads):
    """The page's address, with the load given on the command line if any."""
    url = PAGES[page]
    if page in loads:
        url += ("&" if "?" in url else "?") + f"n={loads[page]}"
    return url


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
        SWIFTSHADER: (chromium[:-1] + ["--enable-unsafe-swiftshader", chromium[-1]], None),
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
        if not failed and "css" not in page:
            # A browser whose GPU process lost the canvas shows it white (with
            # a broken-picture sign) and its frame loop runs on at full speed.
            time.sleep(max(0.0, first + warmup / 2 - time.monotonic()))
            if screen.Grab(xvfb.display).share(WHITE, win[0], win[1], win[0] + win[2] - 1, win[1] + win[3] - 1) > 0.3:
                raise Failure(f"{name}: the page's canvas shows nothing")
        if shot is not None:
            time.sleep(max(0.0, start - time.monotonic()))
            env_x = {"DISPLAY": xvfb.display}
            subprocess.run(["import", "-window", "root", str(shot)], env=env_x, capture_output=True)
        time.sleep(max(0.0, end + 0.7 - time.monotonic()))
        kinds = proctree.kinds(run.process.pid)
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
        by_pid = cpu.percent_by_pid(*covered)
        tree = None if by_pid is None else sum(by_pid.values())
        x = server.percent(*covered)
        span = covered[1] - covered[0]
        # CPU per frame of each kind of process (processes gone before the end count as "other").
        by_kind = {}
        for pid, share in (by_pid or {}).items():
            kind = kinds.get(pid, "other")
            by_kind[kind] = by_kind.get(kind, 0.0) + 10 * share * span / frames
        return {
            "fps": [1000 * r[1] / r[2] for r in inside],
            "fps_median": statistics.median(1000 * r[1] / r[2] for r in inside),
            "frames": frames,
            "cpu_percent": tree,
            "cpu_ms_per_frame": None if tree is None else 10 * tree * span / frames,
            "x_cpu_ms_per_frame": None if x is None else 10 * x * span / frames,
            "cpu_ms_per_frame_by_kind": by_kind,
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
                kinds = sorted({k for r in done for k in r["cpu_ms_per_frame_by_kind"]})
                entry["cpu_ms_per_frame_by_kind"] = {
                    k: statistics.median(r["cpu_ms_per_frame_by_kind"].get(k, 0.0) for r in done) for k in kinds}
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
    parser.add_argument("--programs", default=f"zimbrel,minibrowser,minibrowser-nocomp,chromium,{SWIFTSHADER}",
                        help=f"{SWIFTSHADER} runs on WebGL pages only")
    parser.add_argument("--load", action="append", default=[], metavar="PAGE=N",
                        help="another load for a page than its own (for finding one)")
    parser.add_argument("--shots", help="folder for a screen grab of each page in each program (first run)")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    work = Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    pages = args.pages.split(",")
    programs = args.programs.split(",")
    base = f"http://127.0.0.1:{args.port}"
    loads = dict(pair.split("=", 1) for pair in args.load)
    unknown = [p for p in pages + list(loads) if p not in PAGES]
    if unknown:
        parser.error(f"no such page: {', '.join(unknown)}")
    runs_on = {page: [n for n in programs if n != SWIFTSHADER or is_webgl(page)] for page in pages}
    results = {page: {name: [] for name in runs_on[page]} for page in pages}
    notes = []
    xvfb = None
    result = {"loadavg_start": os.getloadavg(), "warmup_s": args.warmup, "measured_s": args.seconds,
              "cpus": os.environ.get("ZIMBREL_BENCH_CPUS") or None, "loads": loads}
    try:
        xvfb = Xvfb()
        print(f"games: display {xvfb.display}, portal {base}", flush=True)
        for i in range(args.runs):
            # Interleaved: each page in every program, the order turned round every other run.
            for page in pages:
                order = runs_on[page] if i % 2 == 0 else list(reversed(runs_on[page]))
                url = address(page, loads)
                portal = Portal(args.port, work / "portal.log", {FIRST_PAGE: url})
                try:
                    said = []
                    for name in order:
                        command, env = commands(args, base + url, work / f"{name}-home")[name]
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
