# Thin wrapper around CMake: `make run` builds and starts Quazel, `make test` builds
# and runs every test (plain build, the sanitizer build, each fuzz target briefly when clang
# is there, then the aarch64 cross build under emulation), `make bench` the benchmarks,
# `make fuzz` the fuzz targets longer, `make install` installs (PREFIX, DESTDIR),
# `make deb` builds the Debian package,
# `make format-check` checks the C++ sources against .clang-format without changing them.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
CROSS_BUILD ?= build-aarch64
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: deps test-deps build run install deb test test-plain test-asan test-fuzz test-cross \
        fuzz bench format-check clean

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

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The package installs under /usr whatever PREFIX says; it lands in $(BUILD)/package.
deb: build
	cpack --config $(BUILD)/CPackConfig.cmake -B $(CURDIR)/$(BUILD)/package
	@ls $(BUILD)/package/*.deb

test-plain: test-deps build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: test-deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUAZEL_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE acceptance

# The toolkit-free parts for aarch64, their unit tests under qemu-user; skipped without the
# cross tools.
test-cross: test-deps
	@if command -v aarch64-linux-gnu-g++ >/dev/null && command -v qemu-aarch64 >/dev/null; then \
	  cmake -S . -B $(CROSS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
	        -DCMAKE_BUILD_TYPE=Release && \
	  cmake --build $(CROSS_BUILD) -j $(JOBS) && \
	  cd $(CROSS_BUILD) && ctest --output-on-failure -j $(JOBS); \
	else \
	  echo "aarch64-linux-gnu-g++ or qemu-aarch64 missing: the aarch64 tests are skipped"; \
	fi

# A short run of every fuzz target; skipped without clang.
test-fuzz:
	JOBS=$(JOBS) bash fuzz/run.sh 10 $(FUZZ_BUILD)

test: test-plain test-asan test-fuzz test-cross

fuzz:
	JOBS=$(JOBS) bash fuzz/run.sh $(FUZZ_SECONDS) $(FUZZ_BUILD)

bench: build
	$(BUILD)/quazel-bench --benchmark_counters_tabular=true

format-check:
	cmake -DCLANG_FORMAT=$(CLANG_FORMAT) -DROOT=. -P cmake/format_check.cmake

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(CROSS_BUILD)
