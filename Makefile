# The two commands a newcomer needs:  make run  and  make test.
# Every build is a preset of CMakePresets.json (cmake --list-presets), in build/PRESET.
PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Where make run keeps its build's output, shown only when the build fails.
RUN_LOG := build/$(PRESET)-run.log

# cmake's configure step says only what is wrong (and its summary); make ... CMAKE_LOG=STATUS
# shows every package it looked for.
CMAKE_LOG ?= NOTICE

.PHONY: run run-build test test-sanitize build plain-release deps deps-test deps-format clean format format-check

# The game, started with ARGS (make run ARGS="--scale 4"). ./dev run builds with
# run-build and then starts the game itself, so that it ends with the game's own
# exit status and without make's report of it.
run: run-build
	./$(BUILD_DIR)/hosts/brombel $(ARGS)

# Only the game, and quietly: the build's output is kept and shown only if it fails.
run-build: deps
	@mkdir -p build
	@echo "Building brombel ($(PRESET))"
	@{ cmake --preset $(PRESET) && \
	   cmake --build --preset $(PRESET) -j $(JOBS) --target brombel; } > $(RUN_LOG) 2>&1 || \
	 { cat $(RUN_LOG) >&2; echo "make run: the build failed (output above, also in $(RUN_LOG))" >&2; \
	   exit 1; }

test: deps-test
	cmake --preset $(PRESET) --log-level=$(CMAKE_LOG)
	cmake --build --preset $(PRESET) -j $(JOBS)
	ctest --preset $(PRESET) -j $(JOBS)

test-sanitize: deps-test
	cmake --preset sanitize --log-level=$(CMAKE_LOG)
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

build: deps
	cmake --preset $(PRESET) --log-level=$(CMAKE_LOG)
	cmake --build --preset $(PRESET) -j $(JOBS)

# What a packager types first (no preset), but with warnings as errors: Release's -O3
# finds warnings that the presets' -O2 and -O0 do not. Once with CMake's default
# generator (make), once with Ninja: each makes some folders the other leaves to the
# build. CI runs it.
plain-release: deps
	cmake -S . -B build/plain-release-make -DCMAKE_BUILD_TYPE=Release -DBROMBEL_WERROR=ON
	cmake --build build/plain-release-make -j $(JOBS)
	cmake -S . -B build/plain-release-ninja -G Ninja -DCMAKE_BUILD_TYPE=Release -DBROMBEL_WERROR=ON
	cmake --build build/plain-release-ninja -j $(JOBS)

deps:
	@scripts/install-deps.sh build

deps-test:
	@scripts/install-deps.sh test

deps-format:
	@scripts/install-deps.sh format

# The C++ files git knows, in the style of .clang-format.
format: deps-format
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i

# The same files unchanged, or a list of where they differ (CI runs this).
format-check: deps-format
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

clean:
	rm -rf build

# Further targets (benchmarks, fuzzing, the web build) each live in their own file.
-include mk/*.mk
