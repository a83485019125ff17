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
