# make bench: builds the benchmarks with the bench preset (RelWithDebInfo, what make
# run ships: -O2, and the symbols cachegrind reports by) in build/bench, or in
# BENCH_DIR; runs them and prints one table of figures against their budgets; fails
# when one is missed. The figures stay in BENCH_DIR/results/.
BENCH_DIR ?= build/bench

.PHONY: bench bench-build deps-bench

deps-bench:
	@scripts/install-deps.sh bench

bench-build: deps-bench
	cmake --preset bench -B $(BENCH_DIR)
	cmake --build $(BENCH_DIR) -j $(JOBS)

bench: bench-build
	bench/run.sh $(BENCH_DIR)
