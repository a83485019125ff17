# Thin wrapper around CMake: make, make run, make test, make dist.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all run test perft-deep clean dist

all: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

run: all
	./$(BUILD)/pelimora

# The checks of dist/ run with the others, so dist is built first.
test: all dist
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Next perft depth of every standard position; minutes, not in the default run.
perft-deep: all
	./$(BUILD)/perft_test --gtest_also_run_disabled_tests --gtest_filter='*Deep*'

# The four deliverables, each from a build directory of its own:
# build-dist/<name> with cmake/toolchain-<name>.cmake.
DIST_BUILDS = linux-x64 linux-x86 win32 win64

dist: $(DIST_BUILDS:%=build-dist/%/CMakeCache.txt) build-dist/relay.exe
	for b in $(DIST_BUILDS); do cmake --build build-dist/$$b -j $(JOBS) || exit 1; done
	mkdir -p dist
	cp build-dist/linux-x64/pelimora dist/pelimora-linux-x64
	cp build-dist/linux-x86/pelimora dist/pelimora-linux-x86
	cp build-dist/win32/pelimora.exe dist/pelimora-win32.exe
	cp build-dist/win64/pelimora.exe dist/pelimora-win64.exe

build-dist/%/CMakeCache.txt:
	cmake -S . -B build-dist/$* -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-$*.cmake \
	    -DCMAKE_BUILD_TYPE=Release -DPELIMORA_TESTS=OFF

# Test tool that runs the Windows builds under wine (tests/dist/run-win.sh);
# not shipped.
build-dist/relay.exe: tests/dist/relay.c
	mkdir -p build-dist
	x86_64-w64-mingw32-gcc -O2 -Wall -Wextra -o $@ $<

clean:
	rm -rf $(BUILD) dist build-dist
