# Tessarine Calc: build, run, test, install.
#   make            build build/quorex
#   make run        set up a fresh machine, build, start (ARGS="a.qxs b.qxs" passes sheet names)
#   make test       set up, build, run every test through ctest
#   make install    install under PREFIX (default /usr/local)
#   make asan-test  the tests under AddressSanitizer and UndefinedBehaviorSanitizer
#   make fuzz       the fuzz targets for FUZZ_SECONDS each (needs clang)
#   make bench      build and run the benchmarks
#   make stress     the long tests (.ci/stress): STRESS_KEYS random keys (default 10^7), the save
#                   sweeps at full size, every fuzz target STRESS_FUZZ_SECONDS (default 600), the
#                   memory-limit campaign; STRESS_PARTS picks some ("monkey sweeps fuzz limits")

PREFIX ?= /usr/local
ARGS ?=
FUZZ_SECONDS ?= 30
STRESS_KEYS ?= 10000000
STRESS_FUZZ_SECONDS ?= 600
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

BUILD := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz

.PHONY: all build setup run test install asan-test fuzz-build fuzz bench stress clean

all: build

setup:
	@.ci/setup

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: setup build
	./$(BUILD)/quorex $(ARGS)

test: setup build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

asan-test: setup
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUOREX_SANITIZE=ON -DQUOREX_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

fuzz-build:
	@.ci/setup clang libclang-rt-14-dev
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOREX_FUZZ=ON -DQUOREX_BENCH=OFF -DQUOREX_E2E=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

fuzz: fuzz-build
	fuzz/run_all $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

stress: setup build fuzz-build
	STRESS_FUZZ_SECONDS=$(STRESS_FUZZ_SECONDS) .ci/stress $(BUILD) $(STRESS_KEYS) $(JOBS) $(FUZZ_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
