# make fuzz: builds the libFuzzer targets with clang (the fuzz preset, in build/fuzz)
# and runs each for FUZZ_SECONDS on a copy of its seed corpus there (new inputs land
# in the copy, and crashing ones in build/fuzz/artifacts/). Fails on any crash or
# broken invariant.
FUZZ_SECONDS ?= 60
# The fuzz preset's folder.
FUZZ_DIR := $(CURDIR)/build/fuzz
FUZZ_TARGETS := loadbmp

.PHONY: fuzz fuzz-build deps-fuzz

deps-fuzz:
	@scripts/install-deps.sh fuzz

fuzz-build: deps-fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target $(FUZZ_TARGETS:%=%_fuzz)

fuzz: fuzz-build
	@mkdir -p $(FUZZ_DIR)/artifacts
	@set -e; for target in $(FUZZ_TARGETS); do \
	  rm -rf $(FUZZ_DIR)/corpus/$$target; mkdir -p $(FUZZ_DIR)/corpus; \
	  cp -R fuzz/corpus/$$target $(FUZZ_DIR)/corpus/$$target; \
	  echo "Fuzzing $$target for $(FUZZ_SECONDS) s"; \
	  $(FUZZ_DIR)/fuzz/$${target}_fuzz -max_total_time=$(FUZZ_SECONDS) \
	    -artifact_prefix=$(FUZZ_DIR)/artifacts/$${target}- $(FUZZ_DIR)/corpus/$$target; \
	done
