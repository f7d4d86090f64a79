#!/usr/bin/env python3
"""Prints the benchmark table from what bench/run.sh left in a results folder.

    bench/report.py RESULTS_DIR [--cachegrind-frames N --cachegrind-skip K]

Reads, from RESULTS_DIR:
  benchmarks.json          Google Benchmark's JSON output (brombel_bench)
  cachegrind.game.K.out and cachegrind.game.(N+K).out
                           cachegrind runs of K and of N + K headless frames of one demo
  cachegrind.reference.K.out and cachegrind.reference.(N+K).out
                           the same of the star field's plain loop (brombel_star_reference)
  *.rows.json              rows measured elsewhere, optional: the window host, the page

A rows file holds {"rows": [ROW, ...]}, each ROW
  {"key": "window.present", "name": "...", "value": 1.5, "unit": "ms",
   "max": 4.0}
   (or "min": ..., or both for a range, or neither for a figure with no budget; "note":
   what to show instead of a value that could not be measured, e.g. "not built")
A row whose key is one of the places kept below for it (PENDING) fills that place; a row
whose key begins with one of them ("window.present_x11") goes after it; any other row is
added at the end. Exits 1 when a figure misses its budget or a budgeted figure is
missing, else 0.
"""

import argparse
import glob
import json
import os
import sys

# Figures that other parts of the program will bring, in their places in the table.
PENDING = [
    ("window.present", "window: presenting a frame"),
    ("window.cpu_share", "window: CPU share against SDL alone showing the picture"),
    ("window.frame_period", "window: frame period"),
    ("window.startup", "window: start-up time"),
    ("window.latency", "window: input latency, to a minimal SDL program's beside it"),
    ("web.wasm_size", "page: .wasm size"),
    ("web.cpu_ratio", "page: CPU, to a plain page drawing 320x200 a frame"),
    ("web.first_picture", "page: first picture, to a bare canvas page's"),
]

TO_US = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


class Row:
    def __init__(self, name, value=None, unit="", max_=None, min_=None, note="", key=None):
        self.name, self.value, self.unit = name, value, unit
        self.max, self.min, self.note, self.key = max_, min_, note, key

    def budget(self):
        if self.max is not None and self.min is not None:
            return number(self.min) + " to " + number(self.max)
        if self.max is not None:
            return "<= " + number(self.max)
        if self.min is not None:
            return ">= " + number(self.min)
        return "-"

    def result(self):
        if self.value is None:
            if self.max is not None or self.min is not None:
                return "FAIL (missing)"
            if self.note:
                return self.note
            return "pending" if self.key else "missing"
        if self.max is not None and self.value > self.max:
            return "FAIL"
        if self.min is not None and self.value < self.min:
            return "FAIL"
        return "pass" if self.max is not None or self.min is not None else "-"


def number(value):
    if value is None:
        return "-"
    if abs(value) >= 1000:
        return f"{value:,.0f}"
    if abs(value) >= 100:
        return f"{value:.0f}"
    if abs(value) >= 10:
        return f"{value:.1f}"
    return f"{value:.2f}"


def base_name(run_name):
    """"headless/throughput/200000/iterations:5/manual_time" -> "headless/throughput":
    the name without the arguments and settings the library appends."""
    parts = run_name.split("/")
    while len(parts) > 1 and (parts[-1].isdigit() or ":" in parts[-1] or
                              parts[-1] in ("manual_time", "real_time")):
        parts.pop()
    return "/".join(parts)


def load_benchmarks(path):
    """Google Benchmark's entries by name: the median of repetitions where there are
    repetitions, else the single run."""
    found = {}
    if not os.path.exists(path):
        return found, {}
    with open(path) as f:
        data = json.load(f)
    for entry in data.get("benchmarks", []):
        name = base_name(entry.get("run_name", entry["name"]))
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") == "median":
                found[name] = entry
        elif name not in found:
            found[name] = entry
    return found, data.get("context", {})


def bench_time_us(benchmarks, name):
    entry = benchmarks.get(name)
    if entry is None or entry.get("error_occurred"):
        return None
    return entry["real_time"] * TO_US[entry["time_unit"]]


def bench_counter(benchmarks, name, counter):
    entry = benchmarks.get(name)
    if entry is None or entry.get("error_occurred") or counter not in entry:
        return None
    return float(entry[counter])


class Counts:
    """What cachegrind counted in one run: instructions (Ir) and data references (Dr +
    Dw), over the whole program and over the lines whose function is stars::plot()
    (the game's, inlined helpers included: it calls nothing out of line)."""

    def __init__(self, path):
        self.instructions = self.data = self.plot_instructions = self.plot_data = 0
        events, function = [], None
        with open(path) as f:
            for line in f:
                if line.startswith("events:"):
                    events = line.split()[1:]
                elif line.startswith("fn="):
                    function = line[3:].strip()
                elif line.startswith("summary:"):
                    self.instructions, self.data = self.pick(events, line.split()[1:])
                elif function == "stars::plot()" and line[:1].isdigit():
                    ir, data = self.pick(events, line.split()[1:])
                    self.plot_instructions += ir
                    self.plot_data += data

    @staticmethod
    def pick(events, numbers):
        value = dict(zip(events, map(int, numbers)))  # a line may leave trailing zeros out
        return value.get("Ir", 0), value.get("Dr", 0) + value.get("Dw", 0)


def per_frame(results, program, short_frames, long_frames):
    """(Counts of the long run - Counts of the short run) / the frames between, as a
    Counts-like object; None when either run is missing."""
    paths = [os.path.join(results, f"cachegrind.{program}.{n}.out") for n in (short_frames, long_frames)]
    if not all(os.path.exists(p) for p in paths):
        return None
    short, long = Counts(paths[0]), Counts(paths[1])
    frames = long_frames - short_frames
    out = Counts.__new__(Counts)
    for name in ("instructions", "data", "plot_instructions", "plot_data"):
        setattr(out, name, (getattr(long, name) - getattr(short, name)) / frames)
    return out


def ratio(a, b):
    return a / b if a is not None and b else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results")
    parser.add_argument("--cachegrind-frames", type=int, default=10000)
    parser.add_argument("--cachegrind-skip", type=int, default=1000)
    args = parser.parse_args()

    b, context = load_benchmarks(os.path.join(args.results, "benchmarks.json"))
    ns = lambda name: None if bench_time_us(b, name) is None else bench_time_us(b, name) * 1e3
    frame_median = bench_counter(b, "game/frame", "median_ns")
    frame_p99 = bench_counter(b, "game/frame", "p99_ns")

    n, k = args.cachegrind_frames, args.cachegrind_skip
    game = per_frame(args.results, "game", k, k + n)
    loop = per_frame(args.results, "reference", k, k + n)
    # The control: the game's frame with its star field's work done by the plain loop
    # instead (the rest of the frame is the game's own in both).
    control = None
    if game is not None and loop is not None:
        control = Counts.__new__(Counts)
        control.instructions = game.instructions - game.plot_instructions + loop.instructions
        control.data = game.data - game.plot_data + loop.data
    get = lambda counts, name: None if counts is None else getattr(counts, name)

    rows = [
        Row("game: a frame, median (busy play)", frame_median and frame_median / 1e3, "us",
            max_=20.0),
        Row("game: a frame, 99th percentile", frame_p99 and frame_p99 / 1e3, "us"),
        Row("stars::plot()", bench_time_us(b, "stars/plot"), "us"),
        Row("stars::plot(), jitter on", bench_time_us(b, "stars/plot_jitter"), "us"),
        Row("ship::movex(), one move", bench_time_us(b, "ship/movex"), "us"),
        Row("ship::movey(), one move", bench_time_us(b, "ship/movey"), "us"),
        Row("MyFirstEnemy::plot()", ns("enemy/plot"), "ns"),
        Row("shot::plot() x 10, three in flight", ns("shots/plot_ten"), "ns"),
        Row("headless: throughput, 200,000-frame demo (processor time)",
            bench_counter(b, "headless/throughput", "frames_per_cpu_second"), "frames/s",
            min_=50000.0),
        Row("headless: throughput, the same on the wall clock",
            bench_counter(b, "headless/throughput", "frames_per_second"), "frames/s"),
        Row(f"headless: instructions a frame (cachegrind, {n:,} frames)",
            get(game, "instructions"), "instr/frame"),
        Row("headless: the same, the star field as a plain loop projecting once",
            get(control, "instructions"), "instr/frame"),
        Row("headless: instructions a frame, to that plain loop's frame",
            ratio(get(game, "instructions"), get(control, "instructions")), "x", max_=1.15),
        Row("headless: data references a frame, to the plain loop's frame",
            ratio(get(game, "data"), get(control, "data")), "x"),
        Row("stars::plot(): instructions a frame, to the plain loop alone",
            ratio(get(game, "plot_instructions"), get(loop, "instructions")), "x"),
        Row("stars::plot(): data references a frame, to the plain loop alone",
            ratio(get(game, "plot_data"), get(loop, "data")), "x"),
    ]
    later = [Row(name, key=key) for key, name in PENDING]
    extra = []
    for path in sorted(glob.glob(os.path.join(args.results, "*.rows.json"))):
        with open(path) as f:
            for item in json.load(f).get("rows", []):
                row = Row(item["name"], item.get("value"), item.get("unit", ""),
                          item.get("max"), item.get("min"), item.get("note", ""),
                          key=item.get("key"))
                place = next((i for i, r in enumerate(later) if r.key and r.key == row.key), None)
                if place is None:
                    extra.append(row)
                else:
                    later[place] = row
    # A row that belongs with a place (its key begins with the place's) follows it.
    for row in extra[:]:
        owners = [key for key, _ in PENDING if row.key and row.key.startswith(key)]
        if owners:
            owner = max(owners, key=len)
            at = max(i for i, r in enumerate(later) if r.key and r.key.startswith(owner))
            later.insert(at + 1, row)
            extra.remove(row)
    rows += later + extra

    header = ("figure", "value", "unit", "budget", "result")
    table = [header] + [(r.name, number(r.value), r.unit, r.budget(), r.result()) for r in rows]
    widths = [max(len(line[i]) for line in table) for i in range(len(header))]
    rule = "  ".join("-" * w for w in widths)
    print(rule)
    for i, line in enumerate(table):
        cells = [line[0].ljust(widths[0]), line[1].rjust(widths[1])]
        cells += [line[c].ljust(widths[c]) for c in range(2, len(header))]
        print("  ".join(cells).rstrip())
        if i == 0:
            print(rule)
    print(rule)
    if context:
        # Timings on a shared machine follow its load: the figures above are worth most
        # when these are low.
        load = " / ".join(f"{x:.1f}" for x in context.get("load_avg", []))
        print(f"{context.get('num_cpus', '?')} processors at {context.get('mhz_per_cpu', '?')} MHz; "
              f"load average {load or '?'} when the benchmarks began")
    failed = [r.name for r in rows if r.result().startswith("FAIL")]
    if failed:
        print("Missed: " + "; ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
