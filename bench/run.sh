#!/bin/sh
# Runs every benchmark of a build configured with -DBROMBEL_BENCH=ON and prints the
# table (bench/report.py). What it measured stays in BUILD_DIR/results/.
#   bench/run.sh BUILD_DIR
# The instructions and data references of a frame come from cachegrind: two headless
# runs of one busy demo, of SKIP and of SKIP + FRAMES frames, so that start-up and
# reading the demo cancel out; and the same two counts of the star field's plain loop
# (bench/star_reference.cpp), after its check that it draws what the game draws.
# The window host's figures come from bench/window_figures.py, on an Xvfb of its own;
# the page's size from bench/page_size.py, when make web has built the page, and its
# CPU against a plain page from bench/page_cpu.mjs, when make web-test has also
# installed Playwright's driver, and its first picture against a bare canvas page's
# from bench/page_start.mjs.
set -eu

build=${1:?usage: bench/run.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
results=$build/results
brombel=$build/hosts/brombel
frames=${CACHEGRIND_FRAMES:-10000}
skip=${CACHEGRIND_SKIP:-1000}
reference=$build/bench/brombel_star_reference

for program in "$brombel" "$build/bench/brombel_bench" "$build/bench/brombel_make_demo" \
  "$reference"; do
  [ -x "$program" ] || { echo "bench/run.sh: $program is missing: build $build first" >&2; exit 1; }
done
mkdir -p "$results"
rm -f "$results/benchmarks.json" "$results"/callgrind.* "$results"/cachegrind.* \
  "$results"/*.rows.json

echo "== Google Benchmark: a frame of the game, each object, headless throughput"
"$build/bench/brombel_bench" --benchmark_out="$results/benchmarks.json" \
  --benchmark_out_format=json

echo "== cachegrind: $skip and $((skip + frames)) headless frames, and as many of the plain star loop"
"$reference" --check 2000
"$build/bench/brombel_make_demo" $((skip + frames)) "$results/cachegrind.demo"
for n in $skip $((skip + frames)); do
  valgrind --tool=cachegrind --cache-sim=yes --cachegrind-out-file="$results/cachegrind.game.$n.out" \
    "$brombel" --headless --play "$results/cachegrind.demo" --frames $n >/dev/null 2>&1 ||
    { echo "bench/run.sh: valgrind failed on $n frames of the game" >&2; exit 1; }
  valgrind --tool=cachegrind --cache-sim=yes \
    --cachegrind-out-file="$results/cachegrind.reference.$n.out" "$reference" $n >/dev/null 2>&1 ||
    { echo "bench/run.sh: valgrind failed on $n frames of the plain star loop" >&2; exit 1; }
done

if [ -x "$build/bench/brombel_present_bench" ]; then
  echo "== the window host under Xvfb: presenting, 10 s of busy play, start-up"
  python3 "$here/window_figures.py" "$build" "$results"
else
  echo "== no window host in $build (BROMBEL_WINDOW=OFF): its figures stay missing"
fi
site=${WEB_SITE_DIR:-$here/../build/web/site}
python3 "$here/page_size.py" "$site" "$results"
if [ -f "$site/brombel.wasm" ] && [ -d "$here/../web/test/node_modules/playwright-core" ]; then
  echo "== the page in headless Chromium: 10 s of play beside a plain page drawing as much"
  node "$here/page_cpu.mjs" "$site" "$results"
  echo "== the page's first picture, beside a bare canvas page's"
  node "$here/page_start.mjs" "$site" "$results"
else
  echo "== no page (make web) or no Playwright (make web-test): the page's CPU stays missing"
fi

echo
python3 "$here/report.py" "$results" --cachegrind-frames "$frames" --cachegrind-skip "$skip"
