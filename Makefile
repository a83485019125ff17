# SPDX-License-Identifier: GPL-3.0-or-later
# Thin wrapper around CMake: make, make run, make test, make dist.
# make and make run need a C++ compiler, CMake and make, and build the
# engine and the tools; the targets that run tests first set up what the
# tests use (test-deps) and configure them in their build directory.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all run test test-deps perft-deep clean dist

all: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

run: all
	./$(BUILD)/pelimora

# make install: the engine and its manual page, below DESTDIR and PREFIX
# (/usr/local): PREFIX/bin/pelimora and PREFIX/share/man/man6/pelimora.6
# (cmake/install.cmake). make uninstall, given the same PREFIX and DESTDIR,
# takes them away again, with the folders that the install made.
PREFIX ?= /usr/local

.PHONY: install uninstall

install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	DESTDIR="$(DESTDIR)" cmake -DPELIMORA_INSTALL_RECORDS="$(BUILD)/install-records" \
	  -DPREFIX="$(PREFIX)" -P cmake/uninstall.cmake

# Checks for every tool the tests use (GoogleTest, Python 3, stockfish,
# clang, the cross toolchains, wine) and installs what is missing.
test-deps:
	@tests/setup-deps.sh

# Turns the tests on in a build directory, once; they stay on there.
tests-on = grep -qsx 'PELIMORA_TESTS:BOOL=ON' $(1)/CMakeCache.txt \
	|| cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=Release -DPELIMORA_TESTS=ON

# The checks of dist/ run with the others, so dist is built first. At the
# end, each failed test's reason once more, where a log cut to its last
# lines still shows it, and any browser suite that passed only when run
# again (tests/failures.py).
test: test-deps
	$(call tests-on,$(BUILD))
	$(MAKE) --no-print-directory all dist web
	cd $(BUILD) && { ctest --output-on-failure -j $(JOBS); status=$$?; \
		python3 $(CURDIR)/tests/failures.py .; exit $$status; }

# Next perft depth of every standard position; minutes, not in the default run.
perft-deep: test-deps
	$(call tests-on,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS) --target perft_test
	./$(BUILD)/perft_test --gtest_also_run_disabled_tests --gtest_filter='*Deep*'

# The six release programs, each from a build directory of its own:
# build-dist/<name> with cmake/toolchain-<name>.cmake, and their sums.
DIST_BUILDS = linux-x64 linux-x86 linux-arm64 win32 win64
DIST_BUILDS += wasm
DIST_FILES = pelimora-linux-x64 pelimora-linux-x86 pelimora-linux-arm64 \
	pelimora-win32.exe pelimora-win64.exe
DIST_FILES += pelimora.wasm

# A date that a tool writes into a file is the commit's, not the build's.
ifeq ($(origin SOURCE_DATE_EPOCH),undefined)
SOURCE_DATE_EPOCH := $(shell git log -1 --format=%ct 2>/dev/null)
endif
ifneq ($(SOURCE_DATE_EPOCH),)
export SOURCE_DATE_EPOCH
endif

dist: $(DIST_BUILDS:%=build-dist/%/CMakeCache.txt) build-dist/relay.exe \
	build-dist/wincrt_input.exe
	for b in $(DIST_BUILDS); do cmake --build build-dist/$$b -j $(JOBS) || exit 1; done
	mkdir -p dist
	$(call publish,build-dist/linux-x64/pelimora,dist/pelimora-linux-x64)
	$(call publish,build-dist/linux-x86/pelimora,dist/pelimora-linux-x86)
	$(call publish,build-dist/linux-arm64/pelimora,dist/pelimora-linux-arm64)
	packaging/make-deb.sh "$(PELIMORA_VERSION)" dist $(DEB_ARCHS)
	$(call publish,build-dist/win32/pelimora.exe,dist/pelimora-win32.exe)
	$(call publish,build-dist/win64/pelimora.exe,dist/pelimora-win64.exe)
	$(call publish,build-dist/wasm/pelimora.wasm,dist/pelimora.wasm)
	cd dist && sha256sum $(DIST_FILES) > SHA256SUMS.new && mv -f SHA256SUMS.new SHA256SUMS

# The Debian packages of the three Linux programs, which make dist makes
# with them (packaging/make-deb.sh), so that SHA256SUMS lists every file:
# dist/pelimora_<version>_<arch>.deb, each installing /usr/games/pelimora
# and its manual page. The version is the one of CMakeLists.txt's project().
PELIMORA_VERSION := $(shell sed -n 's/^project(pelimora VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
DEB_ARCHS = amd64 i386 arm64
DIST_FILES += $(DEB_ARCHS:%=pelimora_$(PELIMORA_VERSION)_%.deb)

.PHONY: deb

deb: dist

# The amd64 package installed with apt into a clean Debian 12 root, as a
# user installs it: on the PATH, in man, and apt remove leaves nothing
# (tests/install/debian-root.sh). Needs root; the root is made once with
# debootstrap and kept in build-debian/. .ci/run runs it.
.PHONY: test-deb-install

test-deb-install: test-deps dist
	tests/install/debian-root.sh dist/pelimora_$(PELIMORA_VERSION)_amd64.deb

# The README's make run and make test on a clean Debian 12 root, as a new
# user types them: debootstrap minbase with build-essential, cmake and git,
# this machine's apt sources, certificate authorities and npm settings, a
# clone of HEAD (tests/install/fresh-root.sh). Needs root; the root is made
# afresh in build-fresh/, and the downloaded packages are kept for the next
# run in build-fresh-cache/ (FRESH_CACHE=DIR: in DIR). .ci/run runs it.
.PHONY: test-fresh

test-fresh: test-deps
	JOBS=$(JOBS) tests/install/fresh-root.sh

# make dist once more, from a clone of HEAD in a folder of its own, and the
# sums compared with dist/SHA256SUMS: every program must come out the same,
# byte for byte. As long as a make dist from scratch; .ci/run runs it.
.PHONY: dist-reproduce

dist-reproduce: dist
	tests/dist/reproduce.sh

# A new program replaces the old one by rename, so that an engine still
# running from dist/ keeps its file intact.
publish = cp $(1) $(2).new && mv -f $(2).new $(2)

# CMake keeps the compiler it first found, so a changed toolchain file
# starts its build directory afresh.
build-dist/%/CMakeCache.txt: cmake/toolchain-%.cmake
	rm -rf build-dist/$*
	cmake -S . -B build-dist/$* -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-$*.cmake \
	    -DCMAKE_BUILD_TYPE=Release -DPELIMORA_TESTS=OFF

# Test tool that runs the Windows builds under wine (tests/dist/run-win.sh);
# not shipped.
build-dist/relay.exe: tests/dist/relay.c
	mkdir -p build-dist
	x86_64-w64-mingw32-gcc -O2 -Wall -Wextra -o $@ $<

# Test program of the Windows programs' input rules, which starts them as a
# GUI does (tests/dist/wincrt_input_test.py); not shipped.
build-dist/wincrt_input.exe: tests/dist/wincrt_input.c
	mkdir -p build-dist
	x86_64-w64-mingw32-gcc -O2 -Wall -Wextra -o $@ $<

# Games on a low clock against stockfish, refereed and clocked from go to
# bestmove, with build/pelimora and with both Windows programs under wine:
# LOWCLOCK_GAMES each at every time control of LOWCLOCK_TCS (seconds plus
# seconds a move), none may be lost on time. 1 s + 0.1 s brings the clock
# down to a few increments after twenty moves or so; at 2 s + 20 ms and
# 1 s + 10 ms the increment is hardly more than what a reply costs beyond
# its budget under wine. Takes half an hour or so; not part of make test.
# The position and the go are sent back to back, and some games read
# position lines of 150 moves and more. The closing note gives the least
# time left after a reply over all the runs (the aim: never under 20 ms).
LOWCLOCK_GAMES ?= 40
LOWCLOCK_TCS ?= 1+0.1 2+0.02 1+0.01
LOWCLOCK_RECORD = $(BUILD)/lowclock-least.txt
LOWCLOCK = python3 tests/uci/lowclock_games.py --games $(LOWCLOCK_GAMES) \
	--record $(LOWCLOCK_RECORD)

.PHONY: games-lowclock

games-lowclock: all dist
	rm -f $(LOWCLOCK_RECORD); \
	status=0; \
	for tc in $(LOWCLOCK_TCS); do \
	  $(LOWCLOCK) --tc $$tc --jobs 4 --engine $(BUILD)/pelimora || status=1; \
	  for p in win32 win64; do \
	    $(LOWCLOCK) --tc $$tc --jobs 2 \
	      --engine tests/dist/run-win.sh dist/pelimora-$$p.exe || status=1; \
	  done; \
	done; \
	sort -n $(LOWCLOCK_RECORD) | awk 'NR == 1 { \
	  least = $$1; $$1 = ""; \
	  printf "least time left after a reply over all runs: %.1f ms,%s%s\n", least, $$0, \
	    least < 20 ? " (under 20 ms)" : "" }'; \
	exit $$status

# The strength levels measured (tests/uci/calibrate.py): each level from
# 1350 up against stockfish at the same UCI_Elo, each one below against the
# level a step above, CALIBRATE_GAMES games a match at CALIBRATE_TC,
# CALIBRATE_JOBS at once; prints the ladder of the README. About an hour;
# not part of make test.
CALIBRATE_GAMES ?= 100
CALIBRATE_TC ?= 10+0.1
CALIBRATE_JOBS ?= 6

.PHONY: calibrate

calibrate: all
	python3 tests/uci/calibrate.py --games $(CALIBRATE_GAMES) --tc $(CALIBRATE_TC) \
	  --jobs $(CALIBRATE_JOBS) --engine $(BUILD)/pelimora

# The levels on won games (tests/uci/endings.py): each level with a queen or
# a rook against a bare king, and from positions five pawns up (each twice),
# against stockfish at full strength, ENDINGS_JOBS games at once; prints the
# games won, drawn and lost per level and the targets. About an hour; not
# part of make test.
ENDINGS_JOBS ?= 3

.PHONY: endings

endings: all
	python3 tests/uci/endings.py --jobs $(ENDINGS_JOBS) --engine $(BUILD)/pelimora

clean:
	rm -rf $(BUILD) dist build-dist

# The whole test suite once more, against an engine, tests and tools built
# with AddressSanitizer and UndefinedBehaviorSanitizer; any report ends the
# process with a failure. Tests labelled no_sanitize are too slow for it.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=all -O1 -g

.PHONY: test-sanitize fuzz

test-sanitize: test-deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Sanitize -DPELIMORA_TESTS=ON \
	  -DCMAKE_CXX_FLAGS_SANITIZE="$(SANITIZE_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined"
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && { PELIMORA_SANITIZED=1 ctest --output-on-failure -j $(JOBS) -LE no_sanitize; \
		status=$$?; python3 $(CURDIR)/tests/failures.py .; exit $$status; }

# libFuzzer on the command loop (clang) for FUZZ_SECONDS, from the seed
# corpus in tests/fuzz/corpus; new inputs collect in $(FUZZ_BUILD)/corpus,
# crashing ones in $(FUZZ_BUILD)/artifacts.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_FLAGS = -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -O1 -g

fuzz: test-deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Sanitize \
	  -DCMAKE_CXX_FLAGS_SANITIZE="$(FUZZ_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined" \
	  -DPELIMORA_TESTS=ON -DPELIMORA_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_uci
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/artifacts
	$(FUZZ_BUILD)/tests/fuzz/fuzz_uci -max_total_time=$(FUZZ_SECONDS) -max_len=8192 \
	  -timeout=30 -dict=tests/fuzz/uci.dict -print_final_stats=1 \
	  -artifact_prefix=$(FUZZ_BUILD)/artifacts/ $(FUZZ_BUILD)/corpus tests/fuzz/corpus

# The page that plays and analyses in the browser (web/, docs/web.md):
# dist/web/ is a static folder to put on any web server that sends the two
# cross-origin isolation headers; make web-serve serves it on localhost.
# Its npm packages come from web/package-lock.json.
WEB_PORT ?= 8080

.PHONY: web web-serve web-wasm

web: web-wasm web/node_modules/.package-lock.json
	node web/build.mjs --out dist/web --wasm dist/pelimora.wasm

# dist/pelimora.wasm alone, without the other programs of make dist.
web-wasm: build-dist/wasm/CMakeCache.txt
	cmake --build build-dist/wasm -j $(JOBS) --target pelimora
	mkdir -p dist
	cmp -s build-dist/wasm/pelimora.wasm dist/pelimora.wasm \
	  || { $(call publish,build-dist/wasm/pelimora.wasm,dist/pelimora.wasm); }

web/node_modules/.package-lock.json: web/package-lock.json
	cd web && npm ci --no-audit --no-fund

web-serve: web
	node web/serve.mjs --root dist/web --port $(WEB_PORT)

# Nodes per second of pelimora.wasm in Chromium beside build/pelimora's on
# the same searches, and how soon the page is ready; figures, no checks.
.PHONY: web-review-speed

# The time of a whole review of a fixed 80-ply game in Chromium, and the
# share of its positions that reached the budget's depth; checks nothing.
web-review-speed: web
	node web/tests/review-speed.mjs --root dist/web --out $(BUILD)

.PHONY: web-nps

web-nps: all web
	node web/tests/nps.mjs --root dist/web --engine $(BUILD)/pelimora
