#!/usr/bin/env python3
"""The window host's figures, on an X server of their own (Xvfb).

    bench/window_figures.py BUILD_DIR RESULTS_DIR [--runs N]    (N is 5 unless given)

Starts Xvfb on a display number it picks itself (-displayfd), then
  - runs brombel_present_bench there (the presenters; the software path's own work is
    timed on SDL's dummy driver and needs no display),
  - plays one busy demo of 1,000 frames (about 10 s) in brombel's window, N times on the
    software path and once through SDL's renderer, with --frame-stats; from each run
    it takes the processor time from wait4 (user + system) over the run's wall-clock
    time, the frame and present periods the host printed, and the time from exec to
    the host's "first picture" line on its standard error,
  - right after each software run, runs the control (brombel_sdl_control) as long: SDL
    alone showing the demo's last picture in a window of the same size, 70 times a
    second; the window's CPU budget is the ratio of the two shares, which a busy
    machine moves together where it would move either alone,
and writes RESULTS_DIR/window.rows.json (see bench/report.py). The software path's
figures are the medians of its N runs, the ratio the median of the N pairs' ratios.
"""

import argparse
import json
import os
import re
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

FRAMES = 1000  # the game waits 10 ms a frame: about 10 s of play
PRESENT_MAX_MS = 0.3
# The game's window against SDL alone showing its picture (about 0.45): presenting
# only what changed must keep it well under the control's cost, by more than a
# machine's load can move one run against the next.
CPU_SHARE_RATIO_MAX = 0.75
WINDOW_SIZE = (960, 720)  # --scale 3, the window's size when none is asked for
FRAME_PERIOD_MS = (10.0, 10.6)  # the wait and what it may overrun, before the frame's work
FRAME_P99_MAX_MS = 12.0
STARTUP_MAX_MS = 150.0

STATS = re.compile(r"frame period median ([\d.]+) ms, p99 ([\d.]+) ms over (?:the first )?(\d+) "
                   r"frames(?:; present period median ([\d.]+) ms, p99 ([\d.]+) ms)?")
FIRST_PICTURE = re.compile(r"first picture (\d+) ms after the process started")


def start_xvfb():
    """Xvfb on a free display: (process, display name), or (None, why not)."""
    read_end, write_end = os.pipe()
    try:
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except FileNotFoundError:
        return None, "Xvfb is not installed (scripts/install-deps.sh bench)"
    finally:
        os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], 0.5)
        if ready:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        server.kill()
        server.wait()
        return None, "Xvfb did not start"
    return server, ":" + number.strip().decode()


def play(brombel, demo, env, cwd, extra_args):
    """One window run of the demo: a dict of what it measured, or None."""
    args = [brombel, "--play", demo, "--frames", str(FRAMES), "--frame-stats"] + extra_args
    # Settings of this run's own: never the machine's, never a size an earlier run left.
    xdg = tempfile.mkdtemp(prefix="brombel-bench-xdg-")
    env = dict(env, XDG_CONFIG_HOME=os.path.join(xdg, "config"),
               XDG_PICTURES_DIR=os.path.join(xdg, "pictures"))
    started = time.monotonic()
    child = subprocess.Popen(args, env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    first_picture_s = None
    lines = []
    for raw in child.stderr:
        line = raw.decode(errors="replace").rstrip("\n")
        if first_picture_s is None and FIRST_PICTURE.search(line):
            first_picture_s = time.monotonic() - started
        lines.append(line)
    _, status, usage = os.wait4(child.pid, 0)
    wall_s = time.monotonic() - started
    child.stderr.close()
    shutil.rmtree(xdg, ignore_errors=True)
    code = os.waitstatus_to_exitcode(status)
    stats = next((m for m in map(STATS.search, lines) if m), None)
    if code != 0 or stats is None or first_picture_s is None:
        print(f"window_figures: {' '.join(args)} exited with {code}:", *lines, sep="\n  ",
              file=sys.stderr)
        return None
    host_first = next(int(m.group(1)) for m in map(FIRST_PICTURE.search, lines) if m)
    return {
        "cpu_share_percent": 100.0 * (usage.ru_utime + usage.ru_stime) / wall_s,
        "frame_median_ms": float(stats.group(1)),
        "frame_p99_ms": float(stats.group(2)),
        "present_median_ms": float(stats.group(4)) if stats.group(4) else None,
        "present_p99_ms": float(stats.group(5)) if stats.group(5) else None,
        "startup_ms": 1e3 * first_picture_s,
        "startup_host_ms": host_first,
        "wall_s": wall_s,
    }


def control(program, dump, seconds, env):
    """The control's CPU share over `seconds` of refreshes, in %, or None."""
    started = time.monotonic()
    child = subprocess.Popen([program, dump, str(seconds)] + [str(v) for v in WINDOW_SIZE],
                             env=env, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall_s = time.monotonic() - started
    if os.waitstatus_to_exitcode(status) != 0:
        print(f"window_figures: {program} exited with {os.waitstatus_to_exitcode(status)}",
              file=sys.stderr)
        return None
    return 100.0 * (usage.ru_utime + usage.ru_stime) / wall_s


def present_figures(bench, env, results):
    """brombel_present_bench's medians: {name: (real ms, cpu ms)}."""
    out = os.path.join(results, "present.json")
    if os.path.exists(out):
        os.remove(out)
    subprocess.run([bench, f"--benchmark_out={out}", "--benchmark_out_format=json"], env=env,
                   check=False)
    found = {}
    if os.path.exists(out):
        with open(out) as f:
            for entry in json.load(f).get("benchmarks", []):
                if entry.get("aggregate_name") != "median" or entry.get("error_occurred"):
                    continue
                scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
                name = entry["run_name"].split("/repeats")[0]
                found[name] = (entry["real_time"] * scale, entry["cpu_time"] * scale)
    return found


def frame_work_ms(results):
    """The game's own work a frame (game/frame in benchmarks.json), 0 when not measured."""
    try:
        with open(os.path.join(results, "benchmarks.json")) as f:
            for entry in json.load(f).get("benchmarks", []):
                if entry.get("run_name", "").startswith("game/frame") and \
                        entry.get("aggregate_name") == "median":
                    return float(entry["median_ns"]) / 1e6
    except (OSError, ValueError, KeyError):
        pass
    return 0.0


def row(key, name, value, unit, max_=None, min_=None, note=None):
    item = {"key": key, "name": name, "value": value, "unit": unit}
    if max_ is not None:
        item["max"] = max_
    if min_ is not None:
        item["min"] = min_
    if note:
        item["note"] = note
    return item


def median_of(runs, field):
    values = [r[field] for r in runs if r.get(field) is not None]
    return statistics.median(values) if values else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("results")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    source = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    brombel = os.path.abspath(os.path.join(args.build, "hosts/brombel"))
    bench = os.path.abspath(os.path.join(args.build, "bench/brombel_present_bench"))
    results = os.path.abspath(args.results)
    sdl_control = os.path.abspath(os.path.join(args.build, "bench/brombel_sdl_control"))
    demo = os.path.join(results, "window.demo")
    subprocess.run([os.path.join(args.build, "bench/brombel_make_demo"), str(FRAMES), demo],
                   check=True)
    picture = os.path.join(results, "window.dump")
    subprocess.run([brombel, "--headless", "--play", demo, "--frames", str(FRAMES), "--dump",
                    picture], cwd=source, check=True)

    server, display = start_xvfb()
    software, renderer, presents, ratios = [], [], {}, []
    note = None
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "XAUTHORITY")}
    try:
        if server is None:
            print(f"window_figures: {display}: the figures on X stay missing", file=sys.stderr)
            note = "no Xvfb"
            presents = present_figures(bench, env, results)  # the dummy driver's still runs
        else:
            env.update(DISPLAY=display, SDL_VIDEODRIVER="x11")
            presents = present_figures(bench, env, results)
            for _ in range(args.runs):
                run = play(brombel, demo, env, source, [])
                if run is None:
                    continue
                run["control_share_percent"] = control(sdl_control, picture,
                                                       round(run["wall_s"]), env)
                software.append(run)
                if run["control_share_percent"]:
                    ratios.append(run["cpu_share_percent"] / run["control_share_percent"])
            run = play(brombel, demo, env, source, ["--renderer", "sdl"])
            if run is not None:
                renderer.append(run)
    finally:
        if server is not None:
            server.terminate()
            server.wait()

    work_ms = frame_work_ms(results)
    period_min, period_max = (FRAME_PERIOD_MS[0] + work_ms, FRAME_PERIOD_MS[1] + work_ms)
    x11 = presents.get("window/present_x11", (None, None))
    x11_sdl = presents.get("window/present_x11_sdl", (None, None))
    whole = presents.get("window/present_whole", (None, None))
    busy = presents.get("window/present", (None, None))
    rows = [
        row("window.present", "window: presenting a frame, all of it (own work, 960x720)",
            whole[0], "ms", max_=PRESENT_MAX_MS),
        row("window.present_busy", "window: presenting a frame of busy play (own work)", busy[0],
            "ms", max_=PRESENT_MAX_MS),
        row("window.present_x11", "window: presenting busy play on Xvfb, wall clock", x11[0], "ms",
            note=note),
        row("window.present_x11_cpu", "window: the same, processor time", x11[1], "ms", note=note),
        row("window.present_x11_sdl", "window: the same through SDL's renderer, wall clock",
            x11_sdl[0], "ms", note=note),
        row("window.cpu_share", "window: CPU share against SDL alone showing the picture",
            statistics.median(ratios) if ratios else None, "x", max_=CPU_SHARE_RATIO_MAX,
            note=note),
        row("window.cpu_share_game", "window: CPU share under Xvfb, 10 s of busy play",
            median_of(software, "cpu_share_percent"), "%", note=note),
        row("window.cpu_share_control", "window: the control's CPU share, the same 10 s",
            median_of(software, "control_share_percent"), "%", note=note),
        row("window.cpu_share_sdl", "window: CPU share, --renderer sdl (software here: falls back)",
            median_of(renderer, "cpu_share_percent"), "%", note=note),
        row("window.frame_period", "window: frame period, median",
            median_of(software, "frame_median_ms"), "ms", max_=period_max, min_=period_min),
        row("window.frame_period_p99", "window: frame period, 99th percentile",
            median_of(software, "frame_p99_ms"), "ms", max_=FRAME_P99_MAX_MS),
        row("window.frame_period_presents", "window: present period, median (1/70 s: 14.29)",
            median_of(software, "present_median_ms"), "ms", note=note),
        row("window.frame_period_sdl", "window: frame period, median, SDL's renderer",
            median_of(renderer, "frame_median_ms"), "ms", note=note),
        row("window.frame_period_p99_sdl", "window: frame period, 99th percentile, SDL's renderer",
            median_of(renderer, "frame_p99_ms"), "ms", note=note),
        row("window.startup", "window: start-up, exec to first picture (Xvfb)",
            median_of(software, "startup_ms"), "ms", max_=STARTUP_MAX_MS),
    ]
    with open(os.path.join(results, "window.rows.json"), "w") as f:
        json.dump({"rows": rows, "runs": {"software": software, "sdl": renderer}}, f, indent=1)
    for kind, runs in (("software", software), ("sdl", renderer)):
        for r in runs:
            print(f"window run ({kind}): {r['cpu_share_percent']:.2f} % of a core, frame period "
                  f"{r['frame_median_ms']:.2f} / p99 {r['frame_p99_ms']:.2f} ms, first picture "
                  f"{r['startup_ms']:.0f} ms after exec (host: {r['startup_host_ms']} ms), "
                  f"{r['wall_s']:.2f} s")
            if r.get("control_share_percent"):
                print(f"  the control beside it: {r['control_share_percent']:.2f} % of a core, "
                      f"ratio {r['cpu_share_percent'] / r['control_share_percent']:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
