# Entry points: `make test` sets up, builds and runs every test; `make bench` runs the benchmarks;
# `make run` runs the unit on this machine.

BUILD ?= build
TSAN_BUILD ?= build-tsan-clang
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_RUN_BUILD ?= build-fuzz-run
FUZZ_SECONDS ?= 300
FUZZ_JOBS ?= 2
FUZZ_TARGETS ?=
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PRODUCT ?= 7
# The network namespace of the demo wall's cards (scripts/run-unit --namespace).
NAMESPACE ?= corvane-panels

# ccache keys paths relative to the checkout, so another clone of the tree hits the same cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE ?= 30G

# ThreadSanitizer's shadow memory does not fit the kernel's widest address randomisation.
SETARCH := $(shell setarch $$(uname -m) -R true 2>/dev/null && echo setarch $$(uname -m) -R)

.PHONY: all deps configure build run test conflict-markers layering unit-tests unit-run tsan-tests tsan-configure tsan-compile tsan-run \
        fuzz-build fuzz-configure fuzz-compile fuzz-tests fuzz-run fuzz bench format build-times clean

all: build

deps:
	@if [ "$$(id -u)" -eq 0 ]; then scripts/install-deps; else sudo scripts/install-deps; fi

configure: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The unit on the simulated hardware with the show-sized demo wall on a simulated panel network
# (scripts/run-unit), the program under the crash monitor; PRODUCT=9 for the second profile. Builds
# the unit's programs only. A configured tree starts at once: the package check and CMake's
# configure run only while $(BUILD) has none (the build runs CMake again by itself when a CMake
# file changed). Ctrl-C, which stops the unit (run-unit ends with 130, 143 on SIGTERM), ends
# quietly: the recipe's shell waits for run-unit's ordered stop instead of dying with make's
# "Interrupt", and neither status is an error.
run:
	@[ -f $(BUILD)/CMakeCache.txt ] || $(MAKE) --no-print-directory configure
	cmake --build $(BUILD) -j $(JOBS) --target corvane-app corvane-crash-monitor corvane_crash_reporter corvane-panel-sim \
	    corvane-wall-pack
	@trap : INT; status=0; scripts/run-unit --build $(BUILD) --product $(PRODUCT) --namespace $(NAMESPACE) || status=$$?; \
	    case $$status in 0|130|143) ;; *) exit $$status ;; esac

# The unit tests leave much of the machine idle while they wait on timers, sockets and child
# processes: `make test` compiles the ThreadSanitizer and fuzz builds beside them at idle priority
# (scripts/test-all), so a test that wakes takes its core back at once. Each part on its own:
# conflict-markers, layering, unit-tests, tsan-tests, fuzz-tests.
test: conflict-markers layering build tsan-configure fuzz-configure
	MAKE="$(MAKE)" scripts/test-all

# That no library includes a header of a library above it (the order of CORVANE_LIBRARY_FOLDERS in
# CMakeLists.txt): read from the sources in well under a second, so `make test` runs it first.
layering:
	scripts/check-layering

# That no tracked file holds a conflict marker a merge left (as `git diff --check` finds them),
# checked first of all, so that such a merge never lands.
conflict-markers:
	scripts/check-conflict-markers

unit-tests: build
	$(MAKE) --no-print-directory unit-run

unit-run:
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# The concurrency tests (label "tsan") again, built and run under ThreadSanitizer. With clang: it
# compiles this second copy of the libraries a quarter faster than g++.
tsan-tests: tsan-configure
	$(MAKE) --no-print-directory tsan-compile tsan-run

tsan-configure: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	      -DCORVANE_SANITIZE=thread -DCORVANE_TESTS_ONLY_LABEL=tsan \
	      -DCORVANE_BUILD_KERNEL_MODULES=OFF $(CMAKE_FLAGS)

tsan-compile:
	cmake --build $(TSAN_BUILD) -j $(JOBS)

tsan-run:
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/testing/tsan.supp" \
	    $(SETARCH) ctest --test-dir $(TSAN_BUILD) --output-on-failure -L tsan -j $(JOBS)

# The fuzz targets (fuzz/), built with clang under AddressSanitizer and UndefinedBehaviorSanitizer:
# unoptimised for the test run, whose cold build is half as long, optimised for fuzzing, which then
# runs twice as many inputs a second.
fuzz-build: fuzz-configure
	$(MAKE) --no-print-directory fuzz-compile

fuzz-configure: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	      -DCORVANE_SANITIZE=fuzzer -DCORVANE_FUZZ_OPTIMIZATION=-O0 $(CMAKE_FLAGS)

fuzz-compile:
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Every fuzz target once over its seed corpus and regression inputs.
fuzz-tests: fuzz-build
	$(MAKE) --no-print-directory fuzz-run

fuzz-run:
	scripts/fuzz check $(FUZZ_BUILD)/fuzz/corvane_fuzz fuzz

# Fuzzes each target (or those in FUZZ_TARGETS) for FUZZ_SECONDS, FUZZ_JOBS at a time; what they
# find is kept under $(FUZZ_BUILD)/fuzz-findings/.
fuzz: deps
	cmake -S . -B $(FUZZ_RUN_BUILD) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	      -DCORVANE_SANITIZE=fuzzer -DCORVANE_FUZZ_OPTIMIZATION=-O1 $(CMAKE_FLAGS)
	cmake --build $(FUZZ_RUN_BUILD) -j $(JOBS)
	scripts/fuzz run $(FUZZ_RUN_BUILD)/fuzz/corvane_fuzz fuzz $(FUZZ_BUILD)/fuzz-findings $(FUZZ_SECONDS) $(FUZZ_JOBS) \
	    $(FUZZ_TARGETS)

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF \
	      -DCORVANE_BUILD_BENCHMARKS=ON -DCORVANE_BUILD_KERNEL_MODULES=OFF $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	cmake --build $(BENCH_BUILD) --target run_benchmarks

# Where the last build of $(BUILD) spent its time: targets and steps, slowest first.
build-times:
	scripts/build-times $(BUILD)

format:
	git ls-files '*.h' '*.cpp' '*.c' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(TSAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(FUZZ_RUN_BUILD)
