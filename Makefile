# Thin wrapper around CMake: `make run` builds and starts Quazel, `make test` builds
# and runs every test (plain build, then the sanitizer build), `make bench` the benchmarks,
# `make install` installs (PREFIX, DESTDIR), `make deb` builds the Debian package.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: deps test-deps build run install deb test test-plain test-asan bench clean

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

test: test-plain test-asan

bench: build
	$(BUILD)/quazel-bench --benchmark_counters_tabular=true

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
