#!/bin/sh
# Runs every benchmark of a build configured with -DBROMBEL_BENCH=ON and prints the
# table (bench/report.py). What it measured stays in BUILD_DIR/results/.
#   bench/run.sh BUILD_DIR
# The instructions of a frame come from callgrind: two headless runs of one busy demo,
# of SKIP and of SKIP + FRAMES frames, so that start-up and reading the demo cancel out.
set -eu

build=${1:?usage: bench/run.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
results=$build/results
brombel=$build/hosts/brombel
frames=${CALLGRIND_FRAMES:-10000}
skip=${CALLGRIND_SKIP:-1000}

for program in "$brombel" "$build/bench/brombel_bench" "$build/bench/brombel_make_demo"; do
  [ -x "$program" ] || { echo "bench/run.sh: $program is missing: build $build first" >&2; exit 1; }
done
mkdir -p "$results"
rm -f "$results/benchmarks.json" "$results"/callgrind.*

echo "== Google Benchmark: a frame of the game, each object, headless throughput"
"$build/bench/brombel_bench" --benchmark_out="$results/benchmarks.json" \
  --benchmark_out_format=json

echo "== callgrind: instructions of $skip and of $((skip + frames)) headless frames"
"$build/bench/brombel_make_demo" $((skip + frames)) "$results/callgrind.demo"
for n in $skip $((skip + frames)); do
  valgrind --tool=callgrind --callgrind-out-file="$results/callgrind.$n.out" \
    "$brombel" --headless --play "$results/callgrind.demo" --frames $n >/dev/null 2>&1 ||
    { echo "bench/run.sh: valgrind failed on $n frames" >&2; exit 1; }
done

echo
python3 "$here/report.py" "$results" --callgrind-frames "$frames" --callgrind-skip "$skip"
