# Thin wrapper around CMake: make, make run, make test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all run test perft-deep clean

all: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

run: all
	./$(BUILD)/pelimora

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Next perft depth of every standard position; minutes, not in the default run.
perft-deep: all
	./$(BUILD)/perft_test --gtest_also_run_disabled_tests --gtest_filter='*Deep*'

clean:
	rm -rf $(BUILD) dist

# The whole test suite once more, against an engine, tests and tools built
# with AddressSanitizer and UndefinedBehaviorSanitizer; any report ends the
# process with a failure. Tests labelled no_sanitize are too slow for it.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=all -O1 -g

.PHONY: test-sanitize

test-sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Sanitize \
	  -DCMAKE_CXX_FLAGS_SANITIZE="$(SANITIZE_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined"
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && PELIMORA_SANITIZED=1 ctest --output-on-failure -j $(JOBS) -LE no_sanitize
