# make bench: builds the benchmarks in build/bench (optimised, with symbols for
# callgrind), runs them and prints one table of figures against their budgets; fails
# when one is missed. The figures stay in build/bench/results/.
BENCH_DIR ?= build/bench
# RelWithDebInfo is what make run ships: -O2, and the symbols that callgrind reports by.
BENCH_BUILD_TYPE ?= RelWithDebInfo

.PHONY: bench bench-build deps-bench

deps-bench:
	@scripts/install-deps.sh bench

bench-build: deps-bench
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BENCH_BUILD_TYPE) \
	  -DBROMBEL_BENCH=ON -DBROMBEL_TESTS=OFF
	cmake --build $(BENCH_DIR) -j $(JOBS)

bench: bench-build
	bench/run.sh $(BENCH_DIR)
