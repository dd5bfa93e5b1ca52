# Quorin: `make demo` and `make test` do all the set-up on a fresh Debian
# machine (packages, Wine's prefix), then build and run.

BUILD   ?= build
NATIVE  := $(BUILD)/native
WINDOWS := $(BUILD)/windows
SANITIZE := $(BUILD)/sanitize
FUZZ    := $(BUILD)/fuzz
BENCH   := $(BUILD)/bench
JOBS    ?= 2
# Seconds per fuzz target: `make fuzz` runs long, `make test` briefly.
FUZZ_SECONDS ?= 300
FUZZ_SECONDS_IN_TEST ?= 8
export WINEDEBUG := -all

.PHONY: all deps native windows sanitize fuzz-build wine-prefix test test-native test-windows \
        test-sanitize fuzz bench demo clean

all: native

deps:
	@tools/install-deps.sh

native: deps
	@cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(NATIVE) -j$(JOBS)

windows: deps
	@cmake -S . -B $(WINDOWS) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake >/dev/null
	@cmake --build $(WINDOWS) -j$(JOBS)

# The native tests again with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DQUORIN_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE) -j$(JOBS)

fuzz-build: deps
	@cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DQUORIN_FUZZ=ON -DQUORIN_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ) -j$(JOBS) --target fuzz_numeric fuzz_config fuzz_vault fuzz_report

wine-prefix: deps
	@tools/wine-prefix.sh

# Every test of both platforms; each runner prints its closing line.
test: native windows wine-prefix sanitize fuzz-build
	@status=0; \
	echo "== Linux tests"; ctest --test-dir $(NATIVE) --output-on-failure || status=1; \
	echo "== Windows tests under Wine"; ctest --test-dir $(WINDOWS) --output-on-failure || status=1; \
	echo "== Linux tests with sanitizers"; ctest --test-dir $(SANITIZE) --output-on-failure || status=1; \
	echo "== Fuzzing, briefly"; tests/fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS_IN_TEST) || status=1; \
	exit $$status

test-native: native
	@ctest --test-dir $(NATIVE) --output-on-failure

test-windows: windows wine-prefix
	@ctest --test-dir $(WINDOWS) --output-on-failure

test-sanitize: sanitize
	@ctest --test-dir $(SANITIZE) --output-on-failure

fuzz: fuzz-build
	@tests/fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS)

# The report step's speed and memory against its targets (not part of `make test`).
bench: deps
	@cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DQUORIN_BENCH=ON -DQUORIN_TESTS=OFF >/dev/null
	@cmake --build $(BENCH) -j$(JOBS)
	@tests/bench/run.sh $(BENCH)

demo: native
	@tools/demo.sh $(NATIVE)

clean:
	rm -rf $(BUILD) demo
