# Quorin: `make demo` and `make test` do all the set-up on a fresh Debian
# machine (packages, Wine's prefix), then build and run.

BUILD   ?= build
NATIVE  := $(BUILD)/native
WINDOWS := $(BUILD)/windows
SANITIZE := $(BUILD)/sanitize
DEMO    := $(BUILD)/demo
RELEASE := $(BUILD)/release
DIST    ?= dist
FUZZ    := $(BUILD)/fuzz
BENCH   := $(BUILD)/bench
JOBS    ?= 2
# Seconds per fuzz target: `make fuzz` runs long, `make test` briefly.
FUZZ_SECONDS ?= 300
FUZZ_SECONDS_IN_TEST ?= 8
export WINEDEBUG := -all

DEPS := tools/install-deps.sh

.PHONY: all check deps check-deps native windows sanitize fuzz-build wine-prefix release dist test \
        test-native test-windows test-sanitize test-dist fuzz bench demo clean

all: native

# Every package of every set; check-deps then proves that they provide every
# command the builds and tests call (tools/check-deps.sh).
deps:
	@$(DEPS) test

check-deps: deps
	@tools/check-deps.sh test

native:
	@$(DEPS) demo native browser metrics
	@cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(NATIVE) -j$(JOBS)

windows:
	@$(DEPS) demo native windows
	@cmake -S . -B $(WINDOWS) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake >/dev/null
	@cmake --build $(WINDOWS) -j$(JOBS)

# The native tests again with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	@$(DEPS) demo native sanitize
	@cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DQUORIN_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE) -j$(JOBS)

fuzz-build:
	@$(DEPS) demo sanitize
	@cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DQUORIN_FUZZ=ON -DQUORIN_TESTS=OFF >/dev/null
	@cmake --build $(FUZZ) -j$(JOBS) --target fuzz_numeric fuzz_config fuzz_vault fuzz_report

wine-prefix:
	@$(DEPS) windows
	@tools/wine-prefix.sh

# The Linux program as the packages carry it: optimised, libstdc++ and libgcc
# linked in, no tests.
release:
	@$(DEPS) demo dist
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DQUORIN_TESTS=OFF \
	  -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2" -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now" \
	  -DQUORIN_STATIC_RUNTIME=ON >/dev/null
	@cmake --build $(RELEASE) -j$(JOBS) --target Quorin

# The three release packages, into $(DIST)/. Of the Windows build only the
# program and the stand-in (for the package check) are needed.
dist: release
	@$(DEPS) demo native windows
	@cmake -S . -B $(WINDOWS) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake >/dev/null
	@cmake --build $(WINDOWS) -j$(JOBS) --target Quorin lmutil
	@rm -rf $(DIST) && mkdir -p $(DIST)
	@rm -f $(RELEASE)/*.deb $(RELEASE)/*.tar.gz $(WINDOWS)/*.zip
	@cd $(RELEASE) && cpack -G DEB >/dev/null && cpack -G TGZ >/dev/null
	@cd $(WINDOWS) && cpack -G ZIP >/dev/null
	@cp $(RELEASE)/quorin_*_amd64.deb $(RELEASE)/Quorin-*-linux-x86_64.tar.gz $(WINDOWS)/Quorin-*-win64.zip $(DIST)/
	@ls -l $(DIST)

# Every test of both platforms; each runner prints its closing line. The
# command check runs first, so a missing install step is named at once.
test: check-deps native windows wine-prefix sanitize fuzz-build dist
	@status=0; \
	echo "== Release packages"; tests/dist/check_packages.sh $(DIST) $(NATIVE)/tools/lmutil \
	  $(WINDOWS)/tools/lmutil.exe || status=1; \
	echo "== Linux tests"; ctest --test-dir $(NATIVE) --output-on-failure || status=1; \
	echo "== Windows tests under Wine"; ctest --test-dir $(WINDOWS) --output-on-failure || status=1; \
	echo "== Linux tests with sanitizers"; ctest --test-dir $(SANITIZE) --output-on-failure || status=1; \
	echo "== Fuzzing, briefly"; tests/fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS_IN_TEST) || status=1; \
	exit $$status

# The command to run after each edit: the native build, its unit tests and
# the Linux end-to-end cases, in about a minute once built. No Wine,
# sanitizers, packages, fuzzing, browser, nor the fault cases (minutes of
# waiting for timeouts and stops); `make test` runs them all.
CHECK_SKIPS := faults|prometheus|promtool|browser
check: native
	@ctest --test-dir $(NATIVE) -j$(JOBS) --output-on-failure -E '$(CHECK_SKIPS)'

test-native: native
	@ctest --test-dir $(NATIVE) --output-on-failure

test-windows: windows wine-prefix
	@ctest --test-dir $(WINDOWS) --output-on-failure

test-sanitize: sanitize
	@ctest --test-dir $(SANITIZE) --output-on-failure

test-dist: dist native wine-prefix
	@tests/dist/check_packages.sh $(DIST) $(NATIVE)/tools/lmutil $(WINDOWS)/tools/lmutil.exe

fuzz: fuzz-build
	@tests/fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS)

# The report step's speed and memory against its targets (not part of `make test`).
bench:
	@$(DEPS) demo native
	@cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DQUORIN_BENCH=ON -DQUORIN_TESTS=OFF >/dev/null
	@cmake --build $(BENCH) -j$(JOBS)
	@tests/bench/run.sh $(BENCH)

# Only cmake, make and g++: the program and the stand-in utility, no tests.
demo:
	@$(DEPS) demo
	@cmake -S . -B $(DEMO) -DCMAKE_BUILD_TYPE=Release -DQUORIN_TESTS=OFF >/dev/null
	@cmake --build $(DEMO) -j$(JOBS) --target Quorin lmutil
	@tools/demo.sh $(DEMO)

clean:
	rm -rf $(BUILD) demo $(DIST)
