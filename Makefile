# VELTRA-6: `make demo` builds and runs the main job, `make test` builds both trees
# and runs every test natively and under wine, `make bench` runs the benchmarks, `make fuzz`
# builds the readers' fuzz targets.
SHELL := /bin/bash
ROOT  := $(abspath .)
BUILD ?= $(ROOT)/build
JOBS  ?= $(shell nproc)
GEN   := -G Ninja -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache

NATIVE  := $(BUILD)/native
WINDOWS := $(BUILD)/windows
BENCH   := $(BUILD)/bench
TSAN    := $(BUILD)/tsan
FUZZ    := $(BUILD)/fuzz
export WINEPREFIX := $(BUILD)/wineprefix
WINE_HOME := $(BUILD)/wine-home
export WINEDEBUG  := -all
export WINEDLLOVERRIDES := mscoree,mshtml=
export CCACHE_DIR ?= $(HOME)/.cache/veltra-ccache
# The sanitizer, Windows, ThreadSanitizer and fuzz trees together outgrow ccache's default 5 GB.
export CCACHE_MAXSIZE ?= 25G
export CCACHE_BASEDIR := $(ROOT)
# The tests share a precompiled header: ccache caches its users only with these.
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
# Paths are relative to the tree, so a fresh clone elsewhere reuses the cache too.
export CCACHE_NOHASHDIR := 1
# Every test's compile hashes the large precompiled header: hash it once per build.
export CCACHE_INODECACHE := 1

.PHONY: all deps fuzz-deps native windows tsan fuzz test test-format test-native test-windows \
        test-tsan test-fuzz-clang demo bench clean

all: native windows

deps:
	@$(ROOT)/tools/install-deps.sh

$(NATIVE)/build.ninja: | deps
	cmake -S $(ROOT) -B $(NATIVE) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRA_SANITIZE=ON

$(WINDOWS)/build.ninja: | deps
	cmake -S $(ROOT) -B $(WINDOWS) $(GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(ROOT)/cmake/mingw-w64-x86_64.cmake

$(TSAN)/build.ninja: | deps
	cmake -S $(ROOT) -B $(TSAN) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRA_TSAN=ON

$(BENCH)/build.ninja: | deps
	cmake -S $(ROOT) -B $(BENCH) $(GEN) -DCMAKE_BUILD_TYPE=Release -DVELTRA_BENCH=ON

# clang and its runtime libraries (libFuzzer among them), which only the fuzz tree needs.
fuzz-deps:
	@$(ROOT)/tools/install-deps.sh clang-14 libclang-rt-14-dev

$(FUZZ)/build.ninja: | deps fuzz-deps
	cmake -S $(ROOT) -B $(FUZZ) $(GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRA_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14

native: $(NATIVE)/build.ninja
	cmake --build $(NATIVE) -j $(JOBS)

windows: $(WINDOWS)/build.ninja
	cmake --build $(WINDOWS) -j $(JOBS)

# Only the targets that carry threads are built with ThreadSanitizer: a test's name is its
# target's, or the target's with a shard's number after a dot (the tests' homes' setup test,
# which every test needs, is left out of the list).
tsan: $(TSAN)/build.ninja
	@cmake $(TSAN) >/dev/null  # a new tsan test must be listed before we pick the targets
	@targets=$$(cd $(TSAN) && ctest -N -L tsan -FS veltra_test_homes | \
	  sed -n 's/^ *Test *#[0-9]*: \([^.]*\).*/\1/p' | sort -u); \
	if [ -n "$$targets" ]; then cmake --build $(TSAN) -j $(JOBS) --target $$targets; fi

# The fuzz targets with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, each with a
# corpus of its seeds and the inputs kept under fuzz/crashes/<name>/: run one with
#   build/fuzz/fuzz/fuzz_<name> -artifact_prefix=build/fuzz/artifacts/<name>/ \
#     build/fuzz/corpus/<name>
# (without the prefix libFuzzer writes the input of a fault, crash-<sha1>, to the current folder).
fuzz: $(FUZZ)/build.ninja
	cmake --build $(FUZZ) -j $(JOBS) --target veltra_fuzzers
	@for program in $(FUZZ)/fuzz/fuzz_*; do t=$${program##*/fuzz_}; \
	  $$program --write-seeds=$(FUZZ)/corpus/$$t || exit 1; mkdir -p $(FUZZ)/artifacts/$$t; \
	  if [ -d $(ROOT)/fuzz/crashes/$$t ]; then cp $(ROOT)/fuzz/crashes/$$t/* $(FUZZ)/corpus/$$t/; fi; \
	done

test-native: native
	cd $(NATIVE) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest -j $(JOBS) --output-on-failure

test-tsan: tsan
	@if [ -n "$$(cd $(TSAN) && ctest -N -L tsan | grep 'Test *#')" ]; then \
	  cd $(TSAN) && TSAN_OPTIONS=halt_on_error=1 ctest -j $(JOBS) --output-on-failure -L tsan; fi

# One persistent wineserver and one X server for the whole Windows run. One wine
# start brings the services up first: test binaries that start them together can hang.
# A new prefix is made inside the X server too: a desktop process started without a
# display (wineboot outside it, or an earlier step) would make every top-level window
# fail, so the run waits for any earlier wine session to end. The screen holds the editor's
# larger layout at 200 %. Wine's session runs with a home of its own beside the prefix: making a
# prefix links its user folders to folders of the home and writes menu entries there, and ctest
# gives each test a home in the build tree. A prefix whose folders lead elsewhere is made again.
test-windows: windows
	mkdir -p $(WINE_HOME)
	$(ROOT)/tools/wine-prefix-home $(WINEPREFIX) $(WINE_HOME)
	cd $(WINDOWS) && HOME=$(WINE_HOME) XDG_CONFIG_HOME=$(WINE_HOME)/.config \
	  XDG_DATA_HOME=$(WINE_HOME)/.local/share XDG_CACHE_HOME=$(WINE_HOME)/.cache \
	  xvfb-run -a -s "-screen 0 2048x1664x24" bash -c \
	  'test -f $$WINEPREFIX/system.reg || wineboot -i >/dev/null 2>&1; wineserver -w; \
	   wineserver -p; wine cmd /c exit >/dev/null 2>&1; rc=0; ctest -j $(JOBS) --output-on-failure || rc=$$?; wineserver -k; exit $$rc'

# Under clang's sanitizers too (clang checks array bounds that gcc lets pass), through the
# libFuzzer programs: the host-event target's seeds (event lists of 1, 3 and 200 among them)
# through the built library, and the seeds and kept findings (fuzz/crashes/<name>/) of every
# target that keeps findings. Each program runs each input once, in build/fuzz/replay/<name>/,
# and a failing input is written to its artifacts/ folder there (fuzz/clang_replay.cmake).
# Bringing the tree up to date first lists a target that has newly come to keep findings, and
# stops at a findings folder of a target that does not declare it keeps them.
test-fuzz-clang: $(FUZZ)/build.ninja
	cmake --build $(FUZZ) --target build.ninja
	@targets=$$(cd $(FUZZ) && ctest -N -L clang_replay -FS veltra_test_homes | \
	  sed -n 's/^ *Test *#[0-9]*: //p'); \
	if [ -z "$$targets" ]; then echo "no clang replay is listed" >&2; exit 1; fi; \
	cmake --build $(FUZZ) -j $(JOBS) --target $$targets
	cd $(FUZZ) && ctest -j $(JOBS) --output-on-failure -L clang_replay

# Every C++ source follows .clang-format.
test-format: | deps
	@$(ROOT)/tools/format.sh --check

test: test-format test-native test-tsan test-fuzz-clang test-windows
	@echo "All native, ThreadSanitizer, clang and wine tests passed."

demo: native windows
	@WINE_HOME=$(WINE_HOME) $(ROOT)/tools/demo.sh $(NATIVE) $(WINDOWS)

bench: $(BENCH)/build.ninja
	cmake --build $(BENCH) -j $(JOBS)
	@for b in $(BENCH)/bench/*_bench; do [ -x "$$b" ] && "$$b" --benchmark_min_time=0.2; done; true

clean:
	rm -rf $(BUILD)
