# The two commands of the README, `make run` and `make test`, and the ones a
# user installs with. Each installs the Debian packages it needs when they
# are missing.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=
# To build and run the program.
PACKAGES := cmake g++ make pkg-config libsdl2-dev libpng-dev zlib1g-dev libwebp-dev libgtest-dev \
            libbenchmark-dev
# For the Debian package: dpkg-shlibdeps (in dpkg-dev) reads the libraries'
# dependencies, and it needs `file`.
DEB_PACKAGES := dpkg-dev file
# For the native suite as well: the window session on a virtual X display,
# the man pages formatted, the package built, unpacked and checked by lintian,
# the videos of animations made by ffmpeg, the writers' flushes traced by strace.
NATIVE_TEST_PACKAGES := xvfb xauth groff-base $(DEB_PACKAGES) lintian ffmpeg strace
# The program and its data only: no tests, benchmarks or fuzz targets.
PROGRAM_TARGETS := retroray bsvtool retroray_data
# The web page: Emscripten (whose script optimiser needs acorn) and the
# server; for its tests the browser and npm. node and npm may come from
# elsewhere than Debian (a node package that carries its own npm conflicts
# with Debian's npm), so they are installed only when missing.
WEB ?= build-web
WEB_PACKAGES := emscripten node-acorn python3
WEB_TEST_PACKAGES := chromium $(if $(shell command -v node),,nodejs) $(if $(shell command -v npm),,npm)
TEST_PACKAGES := $(NATIVE_TEST_PACKAGES) $(WEB_PACKAGES) $(WEB_TEST_PACKAGES)
export NODE_PATH ?= /usr/share/nodejs

# One target at a time: two package installs must not run at once, and the
# build itself runs its jobs in parallel.
.NOTPARALLEL:

# The makes that CMake's build runs under this one would name every folder
# they enter and leave.
MAKEFLAGS += --no-print-directory

.PHONY: all deps test-deps native-test-deps deb-deps web-deps configure program build run test \
        test-native sanitize install deb \
        gallery web serve fuzz clean

all: build

# Each installs in one go what its targets need (`deps` then finds it there).
deps:
	@./tools/install-deps.sh $(PACKAGES)
test-deps:
	@./tools/install-deps.sh $(PACKAGES) $(TEST_PACKAGES)
native-test-deps:
	@./tools/install-deps.sh $(PACKAGES) $(NATIVE_TEST_PACKAGES)
deb-deps:
	@./tools/install-deps.sh $(PACKAGES) $(DEB_PACKAGES)
web-deps:
	@./tools/install-deps.sh $(PACKAGES) $(WEB_PACKAGES)

configure: $(BUILD)/CMakeCache.txt

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

program: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAM_TARGETS)

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

# Renders the showcase scene in a window; without a display, headless into
# $(BUILD)/showcase.png.
run: program
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/retroray --dir scenes showcase.scn nogui; \
	else \
	  $(BUILD)/retroray --headless --dir scenes --screenshot $(BUILD)/showcase.png showcase.scn nogui && \
	  echo "$(abspath $(BUILD))/showcase.png"; \
	fi

# Every test, the web page in headless chromium, then the whole suite again
# built with the address and undefined-behaviour sanitizers (in build-asan),
# fuzz corpora included; one line at the end says what passed.
test: test-deps build web
	@BUILD=$(BUILD) WEB=$(WEB) JOBS=$(JOBS) ./tools/test.sh

# The native suite alone, as `make test` runs it first: no browser, no
# Emscripten, no sanitizer build.
test-native: native-test-deps build
	@JOBS=$(JOBS) ./tools/run-suite.sh $(BUILD)

sanitize: native-test-deps
	@JOBS=$(JOBS) ./tools/sanitize-test.sh

# Installs into $(DESTDIR)$(PREFIX): bin/retroray, bin/bsvtool,
# share/retroray (the data folder and the example scenes in scenes/), the man
# pages, and in share/doc/retroray the README with the pages and pictures it
# links to, the copyright file and the changelog.
install: program
	cmake --build $(BUILD) -j $(JOBS) --target retroray_docs
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package, installed under /usr, in $(BUILD).
deb: deb-deps program
	cmake --build $(BUILD) -j $(JOBS) --target retroray_docs
	cd $(BUILD) && cpack -G DEB
	@ls "$(abspath $(BUILD))"/retroray_*.deb

# Renders every example scene into docs/gallery, with thumbnails, a README and
# a turntable of the showcase.
gallery: program
	@./tools/gallery.sh $(BUILD)

# The web page in $(WEB)/site/, the folder to serve (the build trees stay
# beside it in $(WEB)/): the program for WebAssembly three times (one thread;
# a pool of web workers; one thread without SIMD, for browsers without it),
# with the data folder the native bsvtool makes.
web: web-deps configure
	cmake --build $(BUILD) -j $(JOBS) --target retroray_data
	@for kind in single threads nosimd; do \
	  threads=OFF; [ $$kind = threads ] && threads=ON; \
	  simd=ON; [ $$kind = nosimd ] && simd=OFF; \
	  emcmake cmake -S . -B $(WEB)/.cmake-$$kind -DCMAKE_BUILD_TYPE=Release \
	    -DRETRORAY_WEB_THREADS=$$threads -DRETRORAY_WEB_SIMD=$$simd \
	    -DRETRORAY_WEB_OUT=$(abspath $(WEB))/site \
	    -DRETRORAY_WEB_DATA=$(abspath $(BUILD))/data >/dev/null || exit 1; \
	  cmake --build $(WEB)/.cmake-$$kind -j $(JOBS) || exit 1; \
	done

# Serves the page on 127.0.0.1 (PORT, default 8080) and prints its address.
serve:
	@[ -f $(WEB)/site/retroray.js ] || { echo "no web build: run make web first"; exit 1; }
	./tools/serve-web.py $(WEB)/site --port $(or $(PORT),8080)

# Fuzzes every input the program reads, FUZZ_SECONDS (default 60) per target,
# with clang's libFuzzer in build-fuzz.
fuzz:
	@./tools/install-deps.sh $(PACKAGES) clang libclang-rt-14-dev
	JOBS=$(JOBS) ./tools/fuzz.sh

clean:
	rm -rf $(BUILD) build-asan build-fuzz $(WEB)
