# Thin wrapper around CMake: `make run` builds and starts Quazel, `make test` builds
# and runs every test (plain build, then the sanitizer build, then each fuzz target briefly
# when clang is there), `make bench` the benchmarks, `make fuzz` the fuzz targets longer,
# `make format-check` checks the C++ sources against .clang-format without changing them.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300

.PHONY: deps test-deps build run test test-plain test-asan test-fuzz fuzz bench format-check \
        clean

CLANG_FORMAT ?= clang-format-14

deps:
	bash scripts/install-deps.sh

test-deps:
	bash scripts/install-deps.sh test

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/quazel

test-plain: test-deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: test-deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUAZEL_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE acceptance

# A short run of every fuzz target; skipped without clang.
test-fuzz:
	JOBS=$(JOBS) bash fuzz/run.sh 10 $(FUZZ_BUILD)

test: test-plain test-asan test-fuzz

fuzz:
	JOBS=$(JOBS) bash fuzz/run.sh $(FUZZ_SECONDS) $(FUZZ_BUILD)

bench: build
	$(BUILD)/quazel-bench --benchmark_counters_tabular=true

format-check:
	cmake -DCLANG_FORMAT=$(CLANG_FORMAT) -DROOT=. -P cmake/format_check.cmake

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
