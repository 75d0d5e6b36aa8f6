# The two everyday commands are `make run` and `make test`; see README.md.
SHELL := /bin/bash
BUILD ?= build
FUZZ_BUILD ?= build-fuzz
ASAN_BUILD ?= build-asan
RECIPES ?= $(HOME)/Recipes
# make fuzz fuzzes each reader for FUZZ_SECONDS; FUZZ_TARGETS names some
# of them (recipe json html mealmaster), empty for all.
FUZZ_SECONDS ?= 120
FUZZ_TARGETS ?=
JOBS ?= $(shell nproc)

CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=Release

.PHONY: all deps run-deps program build run test bench fuzz fuzz-build asan-build install uninstall dist package screenshots clean

all: build

# What building and running need; deps adds the tests', benchmarks' and
# packaging's tools.
run-deps:
	@scripts/install-deps run

deps:
	@scripts/install-deps test

# The program alone.
program: run-deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target larderwick larderwick_theme_icons

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DLARDERWICK_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

run: program
	mkdir -p "$(RECIPES)"
	cd "$(RECIPES)" && exec "$(CURDIR)/$(BUILD)/larderwick"

fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++-14 -DLARDERWICK_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# The suite once more in a Debug build under AddressSanitizer and
# UndefinedBehaviorSanitizer, so that Q_ASSERT runs and memory faults stop the
# test; the end-to-end, install and package tests, and the checks of the
# sources alone, run in the Release build only.
asan-build: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLARDERWICK_TESTS=ON \
	  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The fuzz targets' short runs are sanitized builds of their own already.
ASAN_TESTS_ASIDE = ^(e2e|install|style|layering|fuzz-briefly)\.
SANITIZER_ENV = ASAN_OPTIONS=detect_stack_use_after_return=1:strict_string_checks=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp

test: build fuzz-build asan-build
	scripts/with-test-services ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(SANITIZER_ENV) scripts/with-test-services ctest --test-dir $(ASAN_BUILD) \
	  -E '$(ASAN_TESTS_ASIDE)' --output-on-failure -j $(JOBS)

fuzz: fuzz-build
	scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

bench: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DLARDERWICK_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	scripts/with-test-services scripts/run-bench $(BUILD)

# Both need root for the default prefix, /usr/local. uninstall removes
# what the last install put in place, as listed in its manifest.
install: program
	cmake --install $(BUILD)

uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "nothing installed from $(BUILD)" >&2; exit 1; }
	xargs -r -d '\n' rm -f -- < $(BUILD)/install_manifest.txt

# The upstream tarball of the committed sources, without the packaging, as
# dpkg-source names it: $(BUILD)/larderwick_VERSION.orig.tar.gz, unpacking
# into larderwick-VERSION/.
VERSION = $(shell sed -n '/^project/s/.* VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
dist:
	mkdir -p $(BUILD)
	git archive --format=tar.gz --prefix=larderwick-$(VERSION)/ -o $(BUILD)/larderwick_$(VERSION).orig.tar.gz HEAD -- . ':!debian'

# The Debian package from debian/, built by dpkg-buildpackage in a copy of
# the sources under $(BUILD)/deb; the .deb ends up in $(BUILD).
package: deps
	JOBS=$(JOBS) scripts/build-deb $(BUILD)

screenshots: build
	scripts/with-test-services scripts/take-screenshots $(BUILD) docs/screenshots

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(ASAN_BUILD)
