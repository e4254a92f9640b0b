#!/usr/bin/env python3
"""One table of every benchmark figure, and the same as JSON.

Reads what the five parts wrote (any may be missing) and prints:
figure, this program, reference, ratio, goal, met?

    report.py --layer L.json --clear C.json --desktop D.json --games G.json --churn T.json --json OUT.json
"""

import argparse
import datetime
import json
import subprocess
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]

# Layer benchmarks: name, figure, goal in microseconds (None: no goal).
LAYER = [
    ("BM_LayoutPass", "layout pass (WM_SIZE)", 20),
    ("BM_ResizeLayout", "resize by 1 px with its layout pass", 20),
    ("BM_HoverTick50Tabs", "hover-timer tick, 50 tabs", 20),
    ("BM_FullRepaint", "full repaint, 1000 x 800", 2000),
    ("BM_OpenCloseTab", "OpenLink + CloseTab", None),
]


def row(figure, value, unit, reference=None, goal=None, met=None, ratio=None):
    if ratio is None and reference not in (None, 0) and value is not None:
        ratio = value / reference
    return {"figure": figure, "value": value, "unit": unit, "reference": reference, "ratio": ratio,
            "goal": goal, "met": met}


def layer_rows(path):
    data = json.loads(Path(path).read_text())
    # With repetitions the median aggregate is the figure; without, the run itself.
    by_name = {}
    for b in data["benchmarks"]:
        name = b.get("run_name", b["name"]).split("/")[0]
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if b.get("error_occurred"):
            by_name[name] = None
            continue
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
        if b.get("run_type") == "aggregate" or name not in by_name:
            by_name[name] = b["cpu_time"] * scale
    rows = []
    for name, figure, goal in LAYER:
        value = by_name.get(name)
        met = None if goal is None or value is None else value < goal
        rows.append(row(figure, value, "µs", goal=None if goal is None else f"< {goal} µs", met=met))
    return rows


def clear_rows(path):
    data = json.loads(Path(path).read_text())
    rows = []
    for kind in ("tmpfs", "ext4"):
        r = data.get(kind)
        if r is None:
            continue
        figure = f"ClearFolder vs find, 100,000 files, {kind}"
        if "skipped" in r:
            rows.append(row(figure + " (skipped: " + r["skipped"] + ")", None, "ms"))
            continue
        ours, ref = r["walker"]["median"] * 1000, r["find"]["median"] * 1000
        rows.append(row(figure, ours, "ms", ref, "<= 1.1x", ours / ref <= 1.1))
    return rows


def desktop_rows(path):
    data = json.loads(Path(path).read_text())
    rows = []
    start = data.get("startup", {})
    if start:
        z, m = start["zimbrel"], start["minibrowser"]
        if z["loaded_median"] is None:
            return rows
        for figure, key in (("start-up to page loaded (last response)", "loaded_median"),
                            ("start-up to page on screen", "shown_median")):
            ours, ref = z[key], m[key]
            met = None if ours is None or not ref else ours / ref <= 0.95
            rows.append(row(figure, ours, "s", ref, "<= 0.95x", met))
    steady = data.get("steady", {})
    z, m = steady.get("zimbrel", {}), steady.get("minibrowser", {})
    pss = lambda side, tabs: side[tabs]["pss_mib_median"] if tabs in side else None
    z1, zn, m1, mn = pss(z, "1"), pss(z, "many"), pss(m, "1"), pss(m, "many")
    n = z["many"]["tabs"] if "many" in z else None
    if z1 is not None:
        rows.append(row("PSS, 1 tab", z1, "MiB", m1, "<= 0.8x", None if m1 is None else z1 / m1 <= 0.8))
    if zn is not None:
        rows.append(row(f"PSS, {n} tabs", zn, "MiB", mn))
        if n > 1 and z1 is not None:
            per_z = (zn - z1) / (n - 1)
            per_m = None if mn is None or m1 is None else (mn - m1) / (n - 1)
            rows.append(row("PSS per extra tab", per_z, "MiB", per_m, "<= 30 MiB", per_z <= 30))
    for tabs, label in (("1", "1 tab"), ("many", f"{n} tabs")):
        if tabs not in z:
            continue
        for key, window, goal in (("cpu_early_median", "2-12 s", 2.0), ("cpu_late_median", "15-25 s", 0.3)):
            ours = z[tabs][key]
            ref = m[tabs][key] if tabs in m else None
            rows.append(row(f"idle CPU, {label}, {window} after load", ours, "%", ref, f"< {goal} %",
                            None if ours is None else ours < goal))
    return rows


GAME_PAGES = {"canvas": "canvas 2D, 2,000 sprites", "webgl": "WebGL, 2,000 instanced quads",
              "css": "CSS animations, 600 elements"}
# Pages no program draws at the frame clock: real engines and heavy pages of
# our own. Their goal is the best peer, whichever program that is.
HEAVY_PAGES = {"pixi-webgl": "PixiJS sprites, WebGL", "pixi-canvas": "PixiJS sprites, canvas",
               "phaser-webgl": "Phaser animated sprites, WebGL", "phaser-canvas": "Phaser animated sprites, canvas",
               "canvas-heavy": "canvas 2D, heavy", "css-heavy": "CSS animations, heavy",
               "webgl-heavy": "WebGL, heavy fragment shader"}
WEBKIT = ("minibrowser", "minibrowser-nocomp")
PEERS = WEBKIT + ("chromium", "chromium-swiftshader")
# Each page reports whole frames counted over about a second, so two programs
# drawing at the same pace (at the display's 60 Hz, say) differ by up to a
# frame a second in the per-second rates: a smaller gap is no gap.
FPS_RESOLUTION = 1.0


def versus(label, by, peers, against):
    """Frame rate and CPU per frame of the launcher against the fastest of `peers`."""
    ours = by.get("zimbrel", {})
    measured = [by[name] for name in peers if "fps_median" in by.get(name, {})]
    best = max(measured, key=lambda e: e["fps_median"]) if measured else {}
    fps, cpu = ours.get("fps_median"), ours.get("cpu_ms_per_frame")
    ref_fps, ref_cpu = best.get("fps_median"), best.get("cpu_ms_per_frame")
    return [row(f"{label}: frame rate vs {against}", fps, "fps", ref_fps, ">= 1x",
                None if fps is None or ref_fps is None else fps >= ref_fps - FPS_RESOLUTION),
            row(f"{label}: CPU per frame vs {against}", cpu, "ms", ref_cpu, "<= 1x",
                None if cpu is None or ref_cpu is None else cpu <= ref_cpu)]


def games_rows(path):
    """Per page: the launcher's frame rate and CPU per frame against the best
    WebKit configuration (the faster MiniBrowser) on the light pages, beside
    Chromium's frame rate; against the best peer of all on the heavy ones."""
    pages = json.loads(Path(path).read_text())["pages"]
    rows = []
    for page, label in GAME_PAGES.items():
        if page in pages:
            rows += versus(label, pages[page], WEBKIT, "best MiniBrowser")
            rows.append(row(f"{label}: frame rate vs Chromium", pages[page].get("zimbrel", {}).get("fps_median"),
                            "fps", pages[page].get("chromium", {}).get("fps_median")))
    for page, label in HEAVY_PAGES.items():
        if page in pages:
            rows += versus(label, pages[page], PEERS, "best peer")
    return rows


def games_note(path):
    """Every program's figures on every game page."""
    data = json.loads(Path(path).read_text())
    pinned = f", programs and X server on cores {data['cpus']}" if data.get("cpus") else ""
    lines = [f"Game pages ({data['warmup_s']:.0f} s warm-up, {data['measured_s']:.0f} s measured{pinned}; median fps, "
             "whole process tree's CPU (share of one core, ms per frame, and by kind of process), "
             "X server's CPU per frame; in brackets the lowest and highest run, for the noise):"]
    for page, by in data["pages"].items():
        said = []
        for name, e in by.items():
            if "fps_median" in e:
                done = [r for r in e["runs"] if "fps_median" in r]
                fps = spread(r["fps_median"] for r in done)
                cpu = spread(r["cpu_ms_per_frame"] for r in done)
                kinds = " ".join(f"{k} {v:.1f}" for k, v in sorted(e.get("cpu_ms_per_frame_by_kind", {}).items(),
                                                                    key=lambda kv: -kv[1]) if v >= 0.05)
                said.append(f"{name} {e['fps_median']:.1f} fps {fps}, {e['cpu_percent']:.0f} %, "
                            f"{e['cpu_ms_per_frame']:.1f} ms {cpu} [{kinds}], X {e['x_cpu_ms_per_frame']:.1f} ms")
            else:
                said.append(f"{name} not measured ({e['failed']})")
        lines.append(f"  {page}: " + "; ".join(said))
    return lines + [f"  {n}" for n in data.get("notes", [])]


CHURN_WARMUP = 100  # cycles after which the resident memory should stay flat
CHURN_GOAL_KIB = 2.0  # growth per tab after the warm-up, at most


def churn_rows(path):
    """Resident memory of the launcher's main process after N tabs opened and
    closed, against the start and against the end of the warm-up."""
    data = json.loads(Path(path).read_text())
    samples = data["samples"]
    if len(samples) < 2:
        return []
    first, last = samples[0], samples[-1]
    warm = next((s for s in samples if s["cycle"] >= CHURN_WARMUP), first)
    rows = [row(f"tab churn: RSS after {last['cycle']} tabs vs start", last["rss_kib"] / 1024, "MiB",
                first["rss_kib"] / 1024)]
    if last["cycle"] > warm["cycle"]:
        per_tab = (last["rss_kib"] - warm["rss_kib"]) / (last["cycle"] - warm["cycle"])
        rows.append(row(f"tab churn: RSS growth per tab after {warm['cycle']}", per_tab, "KiB",
                        goal=f"<= {CHURN_GOAL_KIB:g} KiB", met=per_tab <= CHURN_GOAL_KIB))
    return rows


def churn_note(path):
    data = json.loads(Path(path).read_text())
    said = ", ".join(f"{s['cycle']}: {s['rss_kib'] / 1024:.1f} MiB {s['fds']} fds {s['processes']} proc"
                     for s in data["samples"])
    return [f"Tab churn (main process's VmRSS, descriptors, processes of the tree, by cycle): {said}"]


def spread(values):
    values = list(values)
    return f"({min(values):.1f}-{max(values):.1f})" if len(values) > 1 else ""


def fmt(value, unit=""):
    if value is None:
        return "-"
    digits = 3 if abs(value) < 10 else 1 if abs(value) < 1000 else 0
    text = f"{value:.{digits}f}" if abs(value) < 100 or digits == 0 else f"{value:.0f}"
    return f"{text} {unit}".strip()


def table(rows):
    head = ("figure", "this program", "reference", "ratio", "goal", "met?")
    lines = [(r["figure"], fmt(r["value"], r["unit"]), fmt(r["reference"], r["unit"]),
              "-" if r["ratio"] is None else f"{r['ratio']:.2f}x", r["goal"] or "-",
              "-" if r["met"] is None else "yes" if r["met"] else "NO") for r in rows]
    widths = [max(len(x[i]) for x in [head] + lines) for i in range(len(head))]
    out = [" | ".join(h.ljust(w) for h, w in zip(head, widths)), "-+-".join("-" * w for w in widths)]
    out += [" | ".join(c.ljust(w) for c, w in zip(line, widths)) for line in lines]
    return "\n".join(out)


def processes_note(path):
    """Which processes hold the memory, by kind, for each measured case."""
    steady = json.loads(Path(path).read_text()).get("steady", {})
    lines = []
    for name, cases in steady.items():
        for tabs, case in cases.items():
            parts = ", ".join(f"{kind} {mib:.0f}" for kind, mib in
                              sorted(case["by_process_mib"].items(), key=lambda kv: -kv[1]))
            cpu = [", ".join(f"{kind} {share:.2f}" for kind, share in
                             sorted(case.get(key, {}).items(), key=lambda kv: -kv[1]))
                   for key in ("cpu_early_by_process", "cpu_late_by_process")]
            lines.append(f"  {name}, {case['tabs']} tab(s), window {case['window'][2]}x{case['window'][3]}: "
                         f"PSS {parts} MiB; CPU 2-12 s {cpu[0]} %; CPU 15-25 s {cpu[1]} %")
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--layer")
    parser.add_argument("--clear")
    parser.add_argument("--desktop")
    parser.add_argument("--games")
    parser.add_argument("--churn")
    parser.add_argument("--json", required=True)
    args = parser.parse_args()
    rows, details, notes = [], {}, []
    for part, path, make in (("layer", args.layer, layer_rows), ("clear_folder", args.clear, clear_rows),
                             ("desktop", args.desktop, desktop_rows), ("games", args.games, games_rows),
                             ("churn", args.churn, churn_rows)):
        if path and Path(path).exists():
            rows += make(path)
            details[part] = json.loads(Path(path).read_text())
    load = [f"{part} {d['loadavg_start'][0]:.1f} -> {d['loadavg_end'][0]:.1f}" for part, d in details.items()
            if "loadavg_start" in d and "loadavg_end" in d]
    if "layer" in details:
        load.insert(0, f"layer {details['layer']['context'].get('load_avg', [0])[0]:.1f}")
    notes.append("machine load (1-minute load average; 2 cores): " + ", ".join(load))
    if args.desktop and Path(args.desktop).exists():
        notes += details["desktop"].get("notes", [])
        notes.append("By kind of process (medians):")
        notes += processes_note(args.desktop)
    if "games" in details:
        notes += games_note(args.games)
    if "churn" in details:
        notes += churn_note(args.churn)
    commit = subprocess.run(["git", "-C", str(REPO), "rev-parse", "--short", "HEAD"], capture_output=True,
                            text=True).stdout.strip()
    print(table(rows))
    for line in notes:
        print(line)
    report = {"commit": commit, "date": datetime.datetime.now(datetime.timezone.utc).isoformat(timespec="seconds"),
              "rows": rows, "notes": notes, "details": details}
    Path(args.json).write_text(json.dumps(report, indent=2, ensure_ascii=False))
    print(f"JSON: {args.json}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
