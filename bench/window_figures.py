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
  - then, on a wide X server of its own, runs the game live beside the control
    (brombel_sdl_control --dot: SDL alone showing the demo's last picture in a window of
    the same size, 70 times a second, with a dot that the mouse moves) and drives both
    with the same XTest motions (brombel_latency_probe): the time from a motion to the
    first changed pixel of the ship and of the dot, and over those same seconds each
    one's processor time and wakeups (/proc), then each one's system calls (strace -c
    -f, 3 s); the budgets are the game's figures as ratios to the control's, which a
    busy machine moves together where it would move either alone,
and writes RESULTS_DIR/window.rows.json (see bench/report.py). The software path's
figures are the medians of its N runs.
"""

import argparse
import concurrent.futures
import json
import os
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

FRAMES = 1000  # the game waits 10 ms a frame: about 10 s of play
PRESENT_MAX_MS = 0.3
WINDOW_SIZE = (960, 720)  # --scale 3, the window's size when none is asked for
FRAME_PERIOD_MS = (10.0, 10.6)  # the wait and what it may overrun, before the frame's work
FRAME_P99_MAX_MS = 12.0
STARTUP_MAX_MS = 150.0
# The live session: the control at the left edge, the game centred beside it (SDL
# centres it), both whole on the screen, where the damage the probe watches is drawn.
LIVE_SCREEN = "2900x740x24"
LIVE_SECONDS = 30  # the probe's trials take about 12 s, the system calls 3 s more
LATENCY_TRIALS = 200
STRACE_SECONDS = 3
# The game reads the mouse once a frame (every 10 ms) and shows what it drew when its
# delay after the drawing holds a refresh of the 70 a second, else with the next frame;
# the control shows each motion at its next refresh.
LATENCY_RATIO_MAX = 1.6
# Both under the same live motions at the same time: the game draws only what changed,
# the control everything, each refresh.
LIVE_CPU_RATIO_MAX = 0.4

STATS = re.compile(r"frame period median ([\d.]+) ms, p99 ([\d.]+) ms over (?:the first )?(\d+) "
                   r"frames(?:; present period median ([\d.]+) ms, p99 ([\d.]+) ms)?")
FIRST_PICTURE = re.compile(r"first picture (\d+) ms after the process started")


def start_xvfb(screen="1280x1024x24"):
    """Xvfb on a free display: (process, display name), or (None, why not)."""
    read_end, write_end = os.pipe()
    try:
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen,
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


def play(brombel, demo, env, cwd, extra_args, server_pid):
    """One window run of the demo: a dict of what it measured, or None. The X server's
    processor time over the run is among it: where the server scales the picture, part
    of the window's work is done there, and counted."""
    args = [brombel, "--play", demo, "--frames", str(FRAMES), "--frame-stats"] + extra_args
    # Settings of this run's own: never the machine's, never a size an earlier run left.
    xdg = tempfile.mkdtemp(prefix="brombel-bench-xdg-")
    env = dict(env, XDG_CONFIG_HOME=os.path.join(xdg, "config"),
               XDG_PICTURES_DIR=os.path.join(xdg, "pictures"))
    server_before_ns = task_counts(server_pid)[0]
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
    server_ns = task_counts(server_pid)[0] - server_before_ns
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
        "server_cpu_share_percent": 100.0 * server_ns / 1e9 / wall_s,
        "frame_median_ms": float(stats.group(1)),
        "frame_p99_ms": float(stats.group(2)),
        "present_median_ms": float(stats.group(4)) if stats.group(4) else None,
        "present_p99_ms": float(stats.group(5)) if stats.group(5) else None,
        "startup_ms": 1e3 * first_picture_s,
        "startup_host_ms": host_first,
        "wall_s": wall_s,
    }


def task_counts(pid):
    """(processor ns, voluntary switches, involuntary switches) of all of pid's threads,
    from /proc: schedstat's time on a processor is in ns, where stat's ticks are 10 ms."""
    cpu_ns = voluntary = involuntary = 0
    base = f"/proc/{pid}/task"
    for task in os.listdir(base):
        try:
            with open(f"{base}/{task}/schedstat") as f:
                cpu_ns += int(f.read().split()[0])
            with open(f"{base}/{task}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        voluntary += int(line.split()[1])
                    elif line.startswith("nonvoluntary_ctxt_switches:"):
                        involuntary += int(line.split()[1])
        except OSError:
            pass  # a thread that ended meanwhile
    return cpu_ns, voluntary, involuntary


def strace_counts(pid, seconds):
    """strace -c -f on a running pid for `seconds`: (system calls, recvmsg calls, recvmsg
    errors), or None without strace."""
    out = tempfile.mktemp(prefix="brombel-bench-strace-")
    try:
        tracer = subprocess.Popen(["strace", "-c", "-f", "-p", str(pid), "-o", out],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except FileNotFoundError:
        return None
    time.sleep(seconds)
    tracer.send_signal(signal.SIGINT)  # strace detaches and writes its table
    tracer.wait()
    total = recvmsg = recvmsg_errors = 0
    try:
        with open(out) as f:
            for line in f:
                fields = line.split()
                if len(fields) >= 5 and fields[-1] == "total":
                    total = int(fields[3])
                elif len(fields) >= 5 and fields[-1] == "recvmsg":
                    recvmsg = int(fields[3])
                    recvmsg_errors = int(fields[4]) if len(fields) == 6 else 0
        os.remove(out)
    except (OSError, ValueError):
        return None
    return total, recvmsg, recvmsg_errors


def window_of(pid, env):
    """The visible window of process pid, waiting for it to be mapped: its id, or None."""
    try:
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)],
                               env=env, capture_output=True, text=True, timeout=20)
    except (FileNotFoundError, subprocess.TimeoutExpired):
        return None
    ids = found.stdout.split()
    return ids[0] if ids else None


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def live_session(build, results, dump, env, source):
    """The game and the control side by side on one wide X server, both taking the same
    live motions from brombel_latency_probe: the latencies of both, their processor
    shares and wakeups over the probe's trials, then their system calls over a few
    seconds more. A dict of figures, or None with the reason printed."""
    probe = os.path.abspath(os.path.join(build, "bench/brombel_latency_probe"))
    brombel = os.path.abspath(os.path.join(build, "hosts/brombel"))
    sdl_control = os.path.abspath(os.path.join(build, "bench/brombel_sdl_control"))
    if not os.path.exists(probe) or shutil.which("xdotool") is None:
        print("window_figures: no brombel_latency_probe or no xdotool: the live figures stay "
              "missing (scripts/install-deps.sh bench)", file=sys.stderr)
        return None
    server, display = start_xvfb(LIVE_SCREEN)
    if server is None:
        return None
    env = dict(env, DISPLAY=display, SDL_VIDEODRIVER="x11")
    xdg = tempfile.mkdtemp(prefix="brombel-bench-xdg-")
    game_env = dict(env, XDG_CONFIG_HOME=os.path.join(xdg, "config"),
                    XDG_PICTURES_DIR=os.path.join(xdg, "pictures"))
    children = []
    try:
        # The pointer waits where the game's window will be: the control, which opens
        # first, must not have it (nor the focus that comes with it, on a desktop without
        # a window manager), or it would hold the mouse the game is to take.
        subprocess.run(["xdotool", "mousemove", "1450", "370"], env=env, check=True)
        control = subprocess.Popen([sdl_control, dump, str(LIVE_SECONDS)] +
                                   [str(v) for v in WINDOW_SIZE] + ["--dot", "--left=0"],
                                   env=env, stdout=subprocess.DEVNULL)
        children.append(control)
        control_window = window_of(control.pid, env)
        game = subprocess.Popen([brombel, "--frames", str(LIVE_SECONDS * 100), "--frame-stats"],
                                env=game_env, cwd=source, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        children.append(game)
        for raw in game.stderr:
            if FIRST_PICTURE.search(raw.decode(errors="replace")):
                break
        game_window = window_of(game.pid, env)
        if control_window is None or game_window is None:
            print("window_figures: the live session's windows did not show", file=sys.stderr)
            return None
        # In the window: the desktop gives it the focus, and the game takes the mouse.
        subprocess.run(["xdotool", "mousemove", "--window", game_window, "480", "360"], env=env,
                       check=True)
        before = {name: task_counts(child.pid) for name, child in (("game", game),
                                                                   ("control", control))}
        started = time.monotonic()
        measured = subprocess.run([probe, game_window, control_window, str(LATENCY_TRIALS)],
                                  env=env, capture_output=True, text=True)
        wall_s = time.monotonic() - started
        after = {name: task_counts(child.pid) for name, child in (("game", game),
                                                                  ("control", control))}
        if measured.returncode != 0:
            print("window_figures: brombel_latency_probe:", measured.stderr.strip(),
                  file=sys.stderr)
            return None
        latencies = json.loads(measured.stdout)
        figures = {"wall_s": wall_s}
        for name in ("game", "control"):
            values = [v for v in latencies[name] if v is not None]
            figures[name] = {
                "latency_ms": latencies[name],
                "latency_median_ms": statistics.median(values) if values else None,
                "latency_p95_ms": percentile(values, 0.95) if values else None,
                "missed": len(latencies[name]) - len(values),
                "cpu_share_percent": 100.0 * (after[name][0] - before[name][0]) / 1e9 / wall_s,
                "wakeups_per_s": (after[name][1] - before[name][1]) / wall_s,
                "switches_per_s": (after[name][1] + after[name][2] - before[name][1] -
                                   before[name][2]) / wall_s,
            }
        # The system calls, under the same motions, with strace slowing both: counted
        # apart from the figures above.
        moving = subprocess.Popen([probe, game_window, control_window,
                                   str(LATENCY_TRIALS // 2)], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        children.append(moving)
        tracers = {}
        with_threads = [(name, child.pid) for name, child in (("game", game), ("control", control))]
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            for name, pid in with_threads:
                tracers[name] = pool.submit(strace_counts, pid, STRACE_SECONDS)
        for name in ("game", "control"):
            counts = tracers[name].result()
            if counts is not None:
                figures[name]["syscalls_per_s"] = counts[0] / STRACE_SECONDS
                figures[name]["recvmsg_per_s"] = counts[1] / STRACE_SECONDS
                figures[name]["recvmsg_eagain_per_s"] = counts[2] / STRACE_SECONDS
        return figures
    finally:
        for child in reversed(children):
            if child.poll() is None:
                child.terminate()
        for child in children:
            try:
                child.wait(timeout=10)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()
        server.terminate()
        server.wait()
        shutil.rmtree(xdg, ignore_errors=True)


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


def ratio(a, b):
    return a / b if a is not None and b else None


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
    demo = os.path.join(results, "window.demo")
    subprocess.run([os.path.join(args.build, "bench/brombel_make_demo"), str(FRAMES), demo],
                   check=True)
    picture = os.path.join(results, "window.dump")
    subprocess.run([brombel, "--headless", "--play", demo, "--frames", str(FRAMES), "--dump",
                    picture], cwd=source, check=True)

    server, display = start_xvfb()
    software, renderer, presents = [], [], {}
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
                run = play(brombel, demo, env, source, [], server.pid)
                if run is not None:
                    software.append(run)
            run = play(brombel, demo, env, source, ["--renderer", "sdl"], server.pid)
            if run is not None:
                renderer.append(run)
    finally:
        if server is not None:
            server.terminate()
            server.wait()
    live = live_session(args.build, results, picture, env, source) if server is not None else None
    live_note = note or ("not measured" if live is None else None)

    live_figure = lambda who, field: None if live is None else live[who].get(field)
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
        row("window.cpu_share", "window: CPU share, to the control's beside it (live motions)",
            ratio(live_figure("game", "cpu_share_percent"),
                  live_figure("control", "cpu_share_percent")), "x", max_=LIVE_CPU_RATIO_MAX,
            note=live_note),
        row("window.cpu_share_game", "window: CPU share, live motions (the latency's)",
            live_figure("game", "cpu_share_percent"), "%", note=live_note),
        row("window.cpu_share_control", "window: the control's, beside it",
            live_figure("control", "cpu_share_percent"), "%", note=live_note),
        row("window.cpu_share_wakeups", "window: wakeups a second (voluntary switches)",
            live_figure("game", "wakeups_per_s"), "/s", note=live_note),
        row("window.cpu_share_wakeups_control", "window: the control's wakeups a second",
            live_figure("control", "wakeups_per_s"), "/s", note=live_note),
        row("window.cpu_share_syscalls", "window: system calls a second (strace -c -f, 3 s)",
            live_figure("game", "syscalls_per_s"), "/s", note=live_note),
        row("window.cpu_share_syscalls_control", "window: the control's system calls a second",
            live_figure("control", "syscalls_per_s"), "/s", note=live_note),
        row("window.cpu_share_recvmsg", "window: recvmsg a second (the X socket)",
            live_figure("game", "recvmsg_per_s"), "/s", note=live_note),
        row("window.cpu_share_recvmsg_eagain", "window: recvmsg a second that found nothing",
            live_figure("game", "recvmsg_eagain_per_s"), "/s", note=live_note),
        row("window.cpu_share_recvmsg_control", "window: the control's recvmsg a second",
            live_figure("control", "recvmsg_per_s"), "/s", note=live_note),
        row("window.cpu_share_demo", "window: CPU share, 10 s of a busy demo, alone",
            median_of(software, "cpu_share_percent"), "%", note=note),
        row("window.cpu_share_demo_server", "window: the X server's CPU share over those runs (Xvfb)",
            median_of(software, "server_cpu_share_percent"), "%", note=note),
        row("window.cpu_share_sdl", "window: CPU share, --renderer sdl (software here: falls back)",
            median_of(renderer, "cpu_share_percent"), "%", note=note),
        row("window.frame_period", "window: frame period, median",
            median_of(software, "frame_median_ms"), "ms", max_=period_max, min_=period_min),
        row("window.frame_period_p99", "window: frame period, 99th percentile",
            median_of(software, "frame_p99_ms"), "ms", max_=FRAME_P99_MAX_MS),
        row("window.frame_period_presents", "window: present period, median (a frame or two apart)",
            median_of(software, "present_median_ms"), "ms", note=note),
        row("window.frame_period_sdl", "window: frame period, median, SDL's renderer",
            median_of(renderer, "frame_median_ms"), "ms", note=note),
        row("window.frame_period_p99_sdl", "window: frame period, 99th percentile, SDL's renderer",
            median_of(renderer, "frame_p99_ms"), "ms", note=note),
        row("window.startup", "window: start-up, exec to first picture (Xvfb)",
            median_of(software, "startup_ms"), "ms", max_=STARTUP_MAX_MS),
        row("window.latency", "window: input latency, median, to the control's",
            ratio(live_figure("game", "latency_median_ms"),
                  live_figure("control", "latency_median_ms")), "x", max_=LATENCY_RATIO_MAX,
            note=live_note),
        row("window.latency_p95", "window: input latency, 95th percentile, to the control's",
            ratio(live_figure("game", "latency_p95_ms"),
                  live_figure("control", "latency_p95_ms")), "x", max_=LATENCY_RATIO_MAX,
            note=live_note),
        row("window.latency_game", "window: input latency (XTest motion to the ship), median",
            live_figure("game", "latency_median_ms"), "ms", note=live_note),
        row("window.latency_game_p95", "window: the same, 95th percentile",
            live_figure("game", "latency_p95_ms"), "ms", note=live_note),
        row("window.latency_control", "window: the control's (motion to its dot), median",
            live_figure("control", "latency_median_ms"), "ms", note=live_note),
        row("window.latency_control_p95", "window: the control's, 95th percentile",
            live_figure("control", "latency_p95_ms"), "ms", note=live_note),
    ]
    with open(os.path.join(results, "window.rows.json"), "w") as f:
        json.dump({"rows": rows, "runs": {"software": software, "sdl": renderer}, "live": live},
                  f, indent=1)
    for kind, runs in (("software", software), ("sdl", renderer)):
        for r in runs:
            print(f"window run ({kind}): {r['cpu_share_percent']:.2f} % of a core (the X server "
                  f"{r['server_cpu_share_percent']:.2f} %), frame period "
                  f"{r['frame_median_ms']:.2f} / p99 {r['frame_p99_ms']:.2f} ms, first picture "
                  f"{r['startup_ms']:.0f} ms after exec (host: {r['startup_host_ms']} ms), "
                  f"{r['wall_s']:.2f} s")
    if live is not None:
        for who in ("game", "control"):
            f = live[who]
            print(f"live ({who}): latency median {f['latency_median_ms']:.1f} / p95 "
                  f"{f['latency_p95_ms']:.1f} ms ({f['missed']} of {LATENCY_TRIALS} missed), "
                  f"{f['cpu_share_percent']:.2f} % of a core, {f['wakeups_per_s']:.0f} wakeups/s, "
                  f"{f.get('syscalls_per_s', 0):.0f} system calls/s over {live['wall_s']:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
