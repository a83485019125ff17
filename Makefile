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

.PHONY: test-sanitize fuzz

test-sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Sanitize \
	  -DCMAKE_CXX_FLAGS_SANITIZE="$(SANITIZE_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined"
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && PELIMORA_SANITIZED=1 ctest --output-on-failure -j $(JOBS) -LE no_sanitize

# libFuzzer on the command loop (clang) for FUZZ_SECONDS, from the seed
# corpus in tests/fuzz/corpus; new inputs collect in $(FUZZ_BUILD)/corpus,
# crashing ones in $(FUZZ_BUILD)/artifacts.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_FLAGS = -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -O1 -g

fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Sanitize \
	  -DCMAKE_CXX_FLAGS_SANITIZE="$(FUZZ_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="-fsanitize=address,undefined" -DPELIMORA_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_uci
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/artifacts
	$(FUZZ_BUILD)/tests/fuzz/fuzz_uci -max_total_time=$(FUZZ_SECONDS) -max_len=8192 \
	  -timeout=30 -dict=tests/fuzz/uci.dict -print_final_stats=1 \
	  -artifact_prefix=$(FUZZ_BUILD)/artifacts/ $(FUZZ_BUILD)/corpus tests/fuzz/corpus
