# The two commands of the README: `make run` and `make test`. Both install the
# Debian packages the build needs when they are missing.
BUILD ?= build
JOBS ?= $(shell nproc)
PACKAGES := cmake g++ make libsdl2-dev libpng-dev libgtest-dev libbenchmark-dev

WEB ?= build-web
WEB_PACKAGES := emscripten node-acorn python3
# node and npm may come from elsewhere than Debian (a node package that
# carries its own npm conflicts with Debian's npm): installed only when missing.
WEB_TEST_PACKAGES := chromium $(if $(shell command -v node),,nodejs) $(if $(shell command -v npm),,npm)
export NODE_PATH ?= /usr/share/nodejs

.PHONY: all deps build run test sanitize fuzz web serve clean

all: build

deps:
	@./tools/install-deps.sh $(PACKAGES)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Renders the showcase scene in a window; without a display, headless into
# $(BUILD)/showcase.png.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/retroray --dir scenes showcase.scn nogui; \
	else \
	  $(BUILD)/retroray --headless --dir scenes --screenshot $(BUILD)/showcase.png showcase.scn nogui && \
	  echo "$(abspath $(BUILD))/showcase.png"; \
	fi

# Every test, the web page in headless chromium, then the whole suite again
# built with the address and undefined-behaviour sanitizers (in build-asan),
# fuzz corpora included.
test: build web
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@./tools/install-deps.sh $(WEB_TEST_PACKAGES)
	BUILD=$(BUILD) WEB=$(WEB) ./tools/web-test.sh
	JOBS=$(JOBS) ./tools/sanitize-test.sh

sanitize: deps
	JOBS=$(JOBS) ./tools/sanitize-test.sh

# Fuzzes every input the program reads, FUZZ_SECONDS (default 60) per target,
# with clang's libFuzzer in build-fuzz.
fuzz:
	@./tools/install-deps.sh $(PACKAGES) clang libclang-rt-14-dev
	JOBS=$(JOBS) ./tools/fuzz.sh

# The web page in $(WEB)/: the program for WebAssembly twice (one thread; a
# pool of web workers), with the data folder the native bsvtool makes.
web: deps $(BUILD)/CMakeCache.txt
	@./tools/install-deps.sh $(WEB_PACKAGES)
	cmake --build $(BUILD) -j $(JOBS) --target retroray_data
	@for kind in single threads; do \
	  threads=OFF; [ $$kind = threads ] && threads=ON; \
	  [ -f $(WEB)/.cmake-$$kind/CMakeCache.txt ] || \
	    emcmake cmake -S . -B $(WEB)/.cmake-$$kind -DCMAKE_BUILD_TYPE=Release \
	      -DRETRORAY_WEB_THREADS=$$threads -DRETRORAY_WEB_OUT=$(abspath $(WEB)) \
	      -DRETRORAY_WEB_DATA=$(abspath $(BUILD))/data || exit 1; \
	  cmake --build $(WEB)/.cmake-$$kind -j $(JOBS) || exit 1; \
	done

# Serves the page on 127.0.0.1 (PORT, default 8080) and prints its address.
serve:
	@[ -f $(WEB)/retroray.js ] || { echo "no web build: run make web first"; exit 1; }
	./tools/serve-web.py $(WEB) --port $(or $(PORT),8080)

clean:
	rm -rf $(BUILD) build-asan build-fuzz $(WEB)
