# make test-stress: the end-to-end and browser suites run again and again, as they are,
# with every core busy (a load it starts and ends itself) and pinned to two cores; it
# names each test that failed and in which condition (scripts/test-stress.py).
#   STRESS_ROUNDS      how many times each (2)
#   STRESS_CONDITIONS  any of quiet,busy,two-cores (all three)
#   STRESS_SUITES      any of e2e,browser (both)
STRESS_ROUNDS ?= 2
STRESS_CONDITIONS ?= quiet,busy,two-cores
STRESS_SUITES ?= e2e,browser

.PHONY: test-stress

test-stress: deps-test
	cmake --preset $(PRESET) --log-level=$(CMAKE_LOG)
	cmake --build --preset $(PRESET) -j $(JOBS)
	scripts/test-stress.py --preset $(PRESET) --rounds $(STRESS_ROUNDS) \
	  --conditions $(STRESS_CONDITIONS) --suites $(STRESS_SUITES)
