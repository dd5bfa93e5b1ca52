# Quorin: `make demo` and `make test` do all the set-up on a fresh Debian
# machine (packages, Wine's prefix), then build and run.

BUILD   ?= build
NATIVE  := $(BUILD)/native
WINDOWS := $(BUILD)/windows
JOBS    ?= 2
export WINEDEBUG := -all

.PHONY: all deps native windows wine-prefix test test-native test-windows demo clean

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

wine-prefix: deps
	@tools/wine-prefix.sh

# Every test of both platforms; each runner prints its closing line.
test: native windows wine-prefix
	@status=0; \
	echo "== Linux tests"; ctest --test-dir $(NATIVE) --output-on-failure || status=1; \
	echo "== Windows tests under Wine"; ctest --test-dir $(WINDOWS) --output-on-failure || status=1; \
	exit $$status

test-native: native
	@ctest --test-dir $(NATIVE) --output-on-failure

test-windows: windows wine-prefix
	@ctest --test-dir $(WINDOWS) --output-on-failure

demo: native
	@tools/demo.sh $(NATIVE)

clean:
	rm -rf $(BUILD) demo
